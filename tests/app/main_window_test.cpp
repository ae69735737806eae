// The main window's own parts: start-up that cannot reach the driver, the memory display
// and its dialog, the window layout across a restart, the profile box, the About menu's
// links, and opening capture files.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "analysis/packet_list_model.h"
#include "app/max_memory_form.h"
#include "engine/core/settings_keys.h"
#include "engine/files/capture_data_file.h"
#include "engine/files/pcap_file_writer.h"
#include "engine/packets/memory_limit.h"
#include "engine/packets/packet.h"
#include "engine/profiles/profile_list.h"
#include "platform/driver/capture_driver.h"
#include "platform/network_info.h"
#include "platform/settings_store.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/test_files.h"
#include "widgets/window_layout.h"

namespace zv::test {
namespace {

// Adds one reader to the shared fixture, because many tests here compare the memory panel's whole
// text with exact strings.
class MainWindowPartsTest : public MainWindowTest {
 protected:
  // The panel's text has the form "Memory(KB): used/limit". Both numbers are in kibibytes with
  // comma grouping, for example "Memory(KB): 0/51,200" after a plain start.
  QString MemoryText() { return Find<QLabel>(form_.get(), "MemoryPanel")->text(); }
};

// The driver variable names an emulated driver file that is never written, so opening the driver
// must fail. The reset comes after setenv so that the form constructed below meets the new
// setting.
TEST_F(MainWindowPartsTest, ADriverThatCannotBeOpenedEndsStartUpWithItsError) {
  setenv("ZELVORAN_DRIVER", ("emulated:" + ScratchPath("missing.conf")).c_str(), 1);
  zv::driver::ResetDriverForTesting();
  // The form is built directly rather than through StartProgram, so no adapter dialog is expected
  // or answered. Only StartedUp and the logged error are checked.
  form_ = std::make_unique<TZelvoranMainForm>();
  EXPECT_FALSE(form_->StartedUp());
  EXPECT_TRUE(messages_.Contains("ERROR", "Can't open driver!"));
}

TEST_F(MainWindowPartsTest, TheMemoryPanelShowsUseAndLimitInGroupedKibibytes) {
  StartProgram();
  EXPECT_EQ(MemoryText(), "Memory(KB): 0/51,200");
  EXPECT_EQ(Find<QToolButton>(form_.get(), "MemorySettingBtn")->toolTip(), "Set limition of memory usage.");
  // 1234567 KiB plus 1023 bytes shows as 1,234,567, so the displayed figure is the byte count
  // divided by 1024 and rounded down. The limit part stays 51,200.
  form_->Memory().Used = 1234567ULL * 1024 + 1023;
  form_->RefreshMemoryText();
  EXPECT_EQ(MemoryText(), "Memory(KB): 1,234,567/51,200");
  form_->Memory().Used = 999 * 1024;
  // The packet timer also refreshes the panel: 999 * 1024 bytes shows as 999 without calling
  // RefreshMemoryText.
  form_->PktTimerTimer();
  EXPECT_EQ(MemoryText(), "Memory(KB): 999/51,200");
}

TEST_F(MainWindowPartsTest, TheMemoryDialogChangesAndStoresTheLimit) {
  // Each case enters a kibibyte count and expects a byte limit of 1024 times it. For example,
  // 10000 gives 10,240,000. 4194303 gives 4,294,966,272, the largest multiple of 1024 that fits a
  // DWORD. 1 lies under the spin box's minimum of 5120, so the spin box holds 5120 and the limit
  // becomes kSmallestMemoryLimit.
  struct Case { int entered; DWORD limit; const char* text; };
  StartProgram();
  for (Case c : {Case{10000, 10240000, "Memory(KB): 0/10,000"}, Case{4194303, 4294966272u, "Memory(KB): 0/4,194,303"},
                 Case{1, kSmallestMemoryLimit, "Memory(KB): 0/5,120"}}) {
    int shown = -1, minimum = -1, maximum = -1;
    // The answer is registered before the click because the dialog runs modally inside the click.
    // The click returns only after the handler has accepted the dialog.
    OnNextModalDialog("TMaxMemoryForm", [&](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), "Set limition of memory usage");
      auto* value = dialog->findChild<QSpinBox*>("ValueEdit");
      shown = value->value();
      minimum = value->minimum();
      maximum = value->maximum();
      value->setValue(c.entered);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    // The limit is read before the click because the dialog should show the limit then in effect,
    // in kibibytes. On the first pass that is the default 51,200; later it is the previous case's
    // value.
    const DWORD before = form_->Memory().Limit;
    QTest::mouseClick(Find<QToolButton>(form_.get(), "MemorySettingBtn"), Qt::LeftButton);
    EXPECT_EQ(shown, static_cast<int>(before / 1024));
    EXPECT_EQ(minimum, 5120);
    EXPECT_EQ(maximum, 4194303);
    EXPECT_EQ(form_->Memory().Limit, c.limit) << c.entered;
    EXPECT_EQ(MemoryText(), c.text);
    // The accepted limit is also stored in settings under MaxMemoryUsage, in bytes, so the next
    // start can read it back.
    EXPECT_EQ(zv::settings::ReadDword(kZelvoranKey, "MaxMemoryUsage"), c.limit);
  }
}

TEST_F(MainWindowPartsTest, AStoredLimitIsReadAtStartUp) {
  ASSERT_TRUE(zv::settings::CreateKey(kZelvoranKey));
  // 1048576 bytes is 1024 KiB, below the 5120 KiB minimum. Start-up is expected to raise such a
  // stored value to kSmallestMemoryLimit rather than use it.
  ASSERT_TRUE(zv::settings::WriteDword(kZelvoranKey, "MaxMemoryUsage", 1048576));
  StartProgram();
  EXPECT_EQ(form_->Memory().Limit, kSmallestMemoryLimit);
  EXPECT_EQ(MemoryText(), "Memory(KB): 0/5,120");
}

TEST_F(MainWindowPartsTest, AFirstStartOpensMaximisedWithoutCreatingTheLayoutKey) {
  StartProgram();
  // Checked before events are processed: a first start must not create the layout key. Processing
  // events lets the maximised state settle before it is tested.
  EXPECT_FALSE(zv::settings::KeyExists(kZelvoranSettingsKey));
  ProcessEvents(20);
  EXPECT_TRUE(form_->isMaximized());
}

TEST_F(MainWindowPartsTest, TheLayoutSurvivesARestart) {
  StartProgram();
  form_->showNormal();
  // The window is made normal first, because the geometry of a maximised window would not be the
  // 800-wide size checked after the restart.
  form_->setGeometry(40, 50, 800, 600);
  ProcessEvents(20);
  form_->CaptureStartClick();
  TZVDataAnalystForm* window = form_->CaptureWindow();
  ASSERT_NE(window, nullptr);
  window->parentWidget()->showNormal();
  window->parentWidget()->setGeometry(10, 10, 500, 400);
  // LeftRightAlignBtn puts the capture window in view mode 1. After the restart, mode 1 reads back
  // as TreeLeft.
  QTest::mouseClick(Find<QToolButton>(window, "LeftRightAlignBtn"), Qt::LeftButton);
  ProcessEvents(20);
  // Ending the program is what writes the layout, so WindowLayout() holds the stored values only
  // from here on.
  EndProgram();

  const ZV_WINDOW_LAYOUT written = WindowLayout();
  EXPECT_EQ(written.IsAppMax, 0u);
  EXPECT_EQ(written.AppWnd_Width, 800u);
  EXPECT_EQ(written.IsPktWndMax, 0u);
  EXPECT_EQ(written.PktWnd_Width, 500u);
  EXPECT_EQ(written.PktViewMode, 1u);
  EXPECT_EQ(zv::settings::ReadDword(kZelvoranSettingsKey, "PktViewMode"), 1u);

  // The in-memory layout is cleared so the second start can only pass by reading the layout back
  // from settings. Without this, values left in memory would be reused. The driver reset then lets
  // the program open the emulated driver again, as a new run would.
  WindowLayout() = ZV_WINDOW_LAYOUT{};
  zv::driver::ResetDriverForTesting();
  StartProgram();
  // The whole structure read at start-up must equal, byte for byte, the one written when the
  // program ended.
  EXPECT_EQ(0, std::memcmp(&WindowLayout(), &written, sizeof written));
  ProcessEvents(20);
  EXPECT_FALSE(form_->isMaximized());
  EXPECT_EQ(form_->geometry(), QRect(40, 50, 800, 600));
  form_->CaptureStartClick();
  ASSERT_NE(form_->CaptureWindow(), nullptr);
  ProcessEvents(20);
  EXPECT_EQ(form_->CaptureWindow()->CurrentViewMode(), TZVDataAnalystForm::TreeLeft);
  EXPECT_EQ(form_->CaptureWindow()->parentWidget()->geometry(), QRect(10, 10, 500, 400));
}

TEST_F(MainWindowPartsTest, WithoutCaptureTheLaterAnalysisWindowsLayoutIsStored) {
  StartProgram();
  form_->CaptureStartClick();
  form_->CaptureStopClick();
  form_->CaptureStartClick();
  form_->CaptureStopClick();
  std::vector<TZVDataAnalystForm*> windows;
  // The MDI area holds other sub-windows as well as analysis windows, so only those whose widget
  // is a TZVDataAnalystForm are kept, in creation order.
  for (QMdiSubWindow* child : form_->mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
    if (auto* window = qobject_cast<TZVDataAnalystForm*>(child->widget())) windows.push_back(window);
  }
  ASSERT_EQ(windows.size(), 2u);
  // The two windows get different modes: right-left for the first, left-right (mode 1) for the
  // second. The stored mode of 1 shows that the later window's layout is the one kept.
  QTest::mouseClick(Find<QToolButton>(windows[0], "RightLeftButton"), Qt::LeftButton);
  QTest::mouseClick(Find<QToolButton>(windows[1], "LeftRightAlignBtn"), Qt::LeftButton);
  EndProgram();
  EXPECT_EQ(zv::settings::ReadDword(kZelvoranSettingsKey, "PktViewMode"), 1u);
}

TEST_F(MainWindowPartsTest, AStoredViewModeOfSevenReadsAsTopDown) {
  ASSERT_TRUE(zv::settings::CreateKey(kZelvoranSettingsKey));
  // A stored mode outside the known values is expected to read as 0, which new capture windows
  // show as TopDown.
  ASSERT_TRUE(zv::settings::WriteDword(kZelvoranSettingsKey, "PktViewMode", 7));
  StartProgram();
  EXPECT_EQ(WindowLayout().PktViewMode, 0u);
  form_->CaptureStartClick();
  ASSERT_NE(form_->CaptureWindow(), nullptr);
  EXPECT_EQ(form_->CaptureWindow()->CurrentViewMode(), TZVDataAnalystForm::TopDown);
}

TEST_F(MainWindowPartsTest, TheProfileBoxListsTheProfilesWithTheCurrentOneSelected) {
  StartProgram();
  auto* box = Find<QComboBox>(form_.get(), "OptListComboBox");
  ASSERT_EQ(box->count(), static_cast<int>(ProfileList().size()));
  ASSERT_GE(box->count(), 1);
  EXPECT_EQ(box->itemText(0).toStdString(), ProfileList()[0].ProfileName);
  EXPECT_EQ(box->currentIndex(), static_cast<int>(CurrentProfile()));
  EXPECT_EQ(box->toolTip(), "Capture Profiles");
  // Index count is one past the last profile. Selecting it must leave the current profile
  // unchanged, here 0.
  form_->OptListComboBoxSelect(box->count());  // beyond the list: nothing happens
  EXPECT_EQ(CurrentProfile(), 0u);
}

TEST_F(MainWindowPartsTest, OptionsOpensTheOptionsWindowWhoseProfileActionsReachTheProfileBox) {
  StartProgram();
  bool opened = false;
  // The outer handler answers the options window. Inside it, NewOptBtn opens a second modal
  // dialog, and CancelBtn then closes the options window.
  OnNextModalDialog("TOptionForm", [&opened](QWidget* options) {
    opened = options->windowTitle() == "Network Analyst Options" && options->isModal();
    // The inner handler is registered only once the options window is open, so it answers the
    // new-profile dialog rather than the options window itself.
    OnNextModalDialog("TZVNewOptForm", [](QWidget* dialog) {
      Find<QLineEdit>(dialog, "NameEdit")->setText("Office");
      Find<QAbstractButton>(dialog, "OKBtn")->click();
    });
    Find<QAbstractButton>(options, "NewOptBtn")->click();
    Find<QAbstractButton>(options, "CancelBtn")->click();
  });
  Find<QToolButton>(form_.get(), "OptionToolButton")->click();
  EXPECT_TRUE(opened);
  auto* box = Find<QComboBox>(form_.get(), "OptListComboBox");
  ASSERT_EQ(box->count(), 2);
  // The new profile is expected both in the box and selected, even though the options window was
  // closed with Cancel.
  EXPECT_EQ(box->currentText(), "Office") << "the new profile is current, whatever the window closed with";
}

// Receives the addresses the program asks the desktop to open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // QDesktopServices sends openUrl calls for each registered scheme to this object's Open slot
  // instead of the desktop. The test therefore sees the addresses without launching anything.
  UrlCatcher() {
    for (const char* scheme : {"file", "mailto", "https"}) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  // The handlers are removed on destruction so that later openUrl calls do not reach a destroyed
  // object.
  ~UrlCatcher() override {
    for (const char* scheme : {"file", "mailto", "https"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  QList<QUrl> urls;

 public slots:
  // Addresses are appended in call order, so urls[i] belongs to the i-th menu item triggered
  // below.
  void Open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(MainWindowPartsTest, TheAboutMenuOpensTheHelpPageMailAndTheHomePage) {
  StartProgram();
  UrlCatcher catcher;
  // The order is fixed: Help1 opens a local Zelvoran.html, SubmitBUG1 and SomeAdvise1 open mailto
  // addresses with their subjects, and HomePage1 opens an https page.
  for (const char* item : {"Help1", "SubmitBUG1", "SomeAdvise1", "HomePage1"}) {
    Find<QAction>(form_.get(), item)->trigger();
  }
  ASSERT_EQ(catcher.urls.size(), 4);
  EXPECT_TRUE(catcher.urls[0].isLocalFile());
  EXPECT_TRUE(catcher.urls[0].toLocalFile().endsWith("/Zelvoran.html"));
  EXPECT_EQ(catcher.urls[1].scheme(), "mailto");
  // The URL is fully decoded so that the subject's spaces and exclamation marks compare as typed,
  // not percent-encoded.
  EXPECT_TRUE(catcher.urls[1].toString(QUrl::FullyDecoded).contains("subject=I have found BUG in Zelvoran!!!"));
  EXPECT_TRUE(catcher.urls[2].toString(QUrl::FullyDecoded).contains("subject=I have some suggestion for Zelvoran!!!"));
  EXPECT_EQ(catcher.urls[3].scheme(), "https");
}

TEST_F(MainWindowPartsTest, TheStatusBarShowsTheComputerNameAndTheTime) {
  StartProgram();
  EXPECT_EQ(Find<QLabel>(form_.get(), "ComputerNamePanel")->text().toStdString(), zv::platform::ComputerName());
  EXPECT_EQ(Find<QLabel>(form_.get(), "ComputerNamePanel")->toolTip(), "Computer name");
  const QString time = Find<QLabel>(form_.get(), "DateTimePanel")->text();
  // Both ends of the pattern are anchored, so the panel must hold exactly "yyyy-MM-dd HH:mm:ss"
  // and nothing more.
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(time).hasMatch())
      << time.toStdString();
  EXPECT_EQ(Find<QLabel>(form_.get(), "PacketCountPanel")->toolTip(), "Total Packets");
  EXPECT_EQ(Find<QLabel>(form_.get(), "MemoryPanel")->toolTip(), "Memory usage.");
}

TEST_F(MainWindowPartsTest, TheDroppedFramesPanelShowsOnlyOnceFramesWereLost) {
  StartProgram();
  auto* panel = Find<QLabel>(form_.get(), "DroppedFramesPanel");
  EXPECT_TRUE(panel->isHidden());
  form_->ShowDroppedFrames(CaptureDropCounts{});
  EXPECT_TRUE(panel->isHidden()) << "nothing lost, nothing shown";
  // Judging by these cases: the counts {12, 0, 3} omit the zero interface count. {12, 4, 0} shows
  // the interface count and keeps "0 by Zelvoran". All zeros keep the panel hidden.
  form_->ShowDroppedFrames(CaptureDropCounts{12, 0, 3});
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(panel->text(), "Dropped: 12 by kernel, 3 by Zelvoran");
  form_->ShowDroppedFrames(CaptureDropCounts{12, 4, 0});
  EXPECT_EQ(panel->text(), "Dropped: 12 by kernel, 4 by interface, 0 by Zelvoran");
  EXPECT_EQ(panel->toolTip(), "Frames lost by the live capture");
}

TEST_F(MainWindowPartsTest, AboutShowsTheAboutBoxModally) {
  StartProgram();
  QString title;
  // The About box is modal, so its title is captured inside the handler before the dialog is
  // accepted.
  OnNextModalDialog("TAboutBox", [&](QWidget* dialog) {
    title = dialog->windowTitle();
    QMetaObject::invokeMethod(dialog, "accept");
  });
  Find<QAction>(form_.get(), "About2")->trigger();
  EXPECT_EQ(title, "About");
}

TEST_F(MainWindowPartsTest, AddressBookOpensTheAddressBookWindowWithItsCloseButton) {
  StartProgram();
  bool closeOnly = false;
  int rows = -1;
  OnNextModalDialog("TAddrBookForm", [&](QWidget* dialog) {
    // The address book must show Close only; OK is hidden when it is opened from this menu.
    closeOnly = Find<QPushButton>(dialog, "CloseBtn")->isVisible() && !Find<QPushButton>(dialog, "OKBtn")->isVisible();
    rows = Find<QTableWidget>(dialog, "AddrListView")->rowCount();
    Find<QPushButton>(dialog, "CloseBtn")->click();
  });
  Find<QAction>(form_.get(), "AddressBook1")->trigger();
  EXPECT_TRUE(closeOnly);
  EXPECT_GE(rows, 2) << "the any entries at least";
  // No TAddrBookForm child remains after Close, so the dialog is destroyed rather than merely
  // hidden.
  EXPECT_EQ(form_->findChild<QDialog*>("TAddrBookForm"), nullptr) << "the window is destroyed once closed";
}

TEST_F(MainWindowPartsTest, EveryMenuItemIsPresentAndEnabled) {
  StartProgram();
  struct Case { const char* name; const char* caption; bool enabled; };
  // Each entry names an action's object name, its caption (mnemonic ampersand included, as in
  // "&Exit") and whether it must be enabled.
  const Case cases[] = {
      {"Open1", "Open ...", true},          {"CaptureSelectAdapter", "Select Adapter ...", true},
      {"ZVExit", "&Exit", true},            {"ConnectionItem", "Connection", true},
      {"OptionsMenuItem", "Options ...", true}, {"AddressBook1", "Address Book", true},
      {"PktGenMenuItem", "Packet Generator", true}, {"About2", "About", true},
  };
  for (const Case& c : cases) {
    auto* item = Find<QAction>(form_.get(), c.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), c.caption);
    EXPECT_EQ(item->isEnabled(), c.enabled) << c.name;
  }
  EXPECT_TRUE(Find<QToolButton>(form_.get(), "OptionToolButton")->isEnabled());
}

TEST_F(MainWindowPartsTest, OpenShowsAFileInANewAnalysisWindow) {
  StartProgram();
  PacketList packets;
  const std::vector<uint8_t>& frame = AdapterZeroFrames()[1];
  // The record is a ZV_CAPTURE_HEADER followed by the frame bytes. The vector zero-fills the
  // header, so only CapturedLength is set. The same record is used to create all three packets.
  std::vector<uint8_t> record(sizeof(ZV_CAPTURE_HEADER) + frame.size());
  auto* header = reinterpret_cast<ZV_CAPTURE_HEADER*>(record.data());
  header->CapturedLength = static_cast<DWORD>(frame.size());
  std::memcpy(record.data() + sizeof(ZV_CAPTURE_HEADER), frame.data(), frame.size());
  for (int i = 0; i < 3; ++i) packets.push_back(PsCreatePacket(nullptr, record.data(), record.size()));
  const std::string path = ScratchPath("three.zvd");
  ASSERT_EQ(SaveCaptureData(path, packets), PS_SUCCESS);
  // The packets are released once saved, since the file alone is what Open reads.
  ReleasePacketList(packets);

  // AnswerNextFileDialog supplies the path to the file dialog that Open1 shows.
  AnswerNextFileDialog("OpenDataDialog", QString::fromStdString(path));
  Find<QAction>(form_.get(), "Open1")->trigger();
  QList<TZVDataAnalystForm*> windows = form_->findChildren<TZVDataAnalystForm*>();
  ASSERT_EQ(windows.size(), 1);
  auto* window = windows.first();
  // Loading runs on after Open returns, so the test waits for it to end before counting packets.
  ASSERT_TRUE(WaitFor([&] { return !window->IsLoading(); }));
  EXPECT_EQ(window->Packets().Packets().size(), 3u);
  EXPECT_FALSE(form_->Capturing());
  EXPECT_EQ(Find<QLabel>(form_.get(), "PacketCountPanel")->text(), "3");
  EXPECT_EQ(MemoryText(), QString("Memory(KB): 0/51,200"));  // 3 x 67 bytes: under a kibibyte
  // Memory use counts frame bytes only, not headers. For example, 3 * 67 = 201 bytes, which the
  // panel shows as 0 KiB.
  EXPECT_EQ(form_->Memory().Used, 3u * frame.size());
}

// The first filter takes every capture kind; a name typed without extension is opened
// as typed (the kind is in the file's bytes), not given ".zvd".
TEST_F(MainWindowPartsTest, OpenOffersEveryCaptureKindAndOpensANameAsTyped) {
  StartProgram();
  const std::vector<uint8_t>& frame = AdapterZeroFrames()[1];
  // The file is saved as pcap under a name with no extension, so only the bytes can tell the
  // reader its format.
  PacketList packets = {PsCreateSendPacket(nullptr, frame.data(), static_cast<DWORD>(frame.size()))};
  const std::string path = ScratchPath("capture-without-extension");
  ASSERT_EQ(SavePcapFile(path, packets), PS_SUCCESS);
  ReleasePacketList(packets);

  QStringList filters;
  // The handler records the dialog's filters before choosing the file, so the filter list is
  // checked as the dialog offered it.
  OnNextModalDialog("OpenDataDialog", [&filters, path](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    dialog->selectFile(QString::fromStdString(path));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  Find<QAction>(form_.get(), "Open1")->trigger();
  EXPECT_EQ(filters.value(0), "All capture files (*.zvd *.pcap *.pcapng *.cap)");
  EXPECT_EQ(filters.mid(1, 3), QStringList({"pcapng (*.pcapng)", "pcap (*.pcap *.cap)", "Capture data file (*.zvd)"}));
  EXPECT_TRUE(filters.last().endsWith("(*)")) << "then all files";
  QList<TZVDataAnalystForm*> analysisWindows = form_->findChildren<TZVDataAnalystForm*>();
  ASSERT_EQ(analysisWindows.size(), 1);
  auto* window = analysisWindows.first();
  ASSERT_TRUE(WaitFor([&] { return !window->IsLoading(); }));
  EXPECT_EQ(window->Packets().Packets().size(), 1u);
}

// Windows people can find: titles that name the file or the adapters, a new window in
// front and active, a Window menu (Cascade, Tile, each window), File > Open Recent with
// the last ten files.
TEST_F(MainWindowPartsTest, WindowsAreNamedListedAndTheLastFilesRemembered) {
  StartProgram();
  const std::vector<uint8_t>& frame = AdapterZeroFrames()[1];
  // The same one-packet list is saved twelve times, giving file1.pcap to file12.pcap. Twelve is
  // more than the ten files the recent list keeps.
  PacketList packets = {PsCreateSendPacket(nullptr, frame.data(), static_cast<DWORD>(frame.size()))};
  std::vector<std::string> paths;
  for (int i = 1; i <= 12; ++i) {
    paths.push_back(ScratchPath("file" + std::to_string(i) + ".pcap"));
    ASSERT_EQ(SavePcapFile(paths.back(), packets), PS_SUCCESS);
  }
  ReleasePacketList(packets);

  form_->OpenCaptureFile(QString::fromStdString(paths[0]));
  form_->OpenCaptureFile(QString::fromStdString(paths[1]));
  QList<QMdiSubWindow*> windows;  // the analysis windows; the connection monitor opens at start
  for (QMdiSubWindow* child : form_->mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
    if (qobject_cast<TZVDataAnalystForm*>(child->widget()) != nullptr) windows.push_back(child);
  }
  ASSERT_EQ(windows.size(), 2);
  EXPECT_EQ(windows[0]->windowTitle(), "Protocol Packet Analyst - file1.pcap");
  // Opening a file brings its window to the front, so the second file's window is active.
  EXPECT_EQ(form_->mdiArea()->activeSubWindow(), windows[1]) << "the newest window is in front";
  form_->CaptureStartClick();
  ASSERT_NE(form_->CaptureWindow(), nullptr);
  // A capture window is titled after the adapter it captures from; here that is emu0, the adapter
  // ticked by default.
  EXPECT_EQ(form_->CaptureWindow()->windowTitle(), "Protocol Packet Analyst - emu0");
  EXPECT_EQ(form_->mdiArea()->activeSubWindow()->widget(), form_->CaptureWindow());
  form_->CaptureStopClick();

  auto* windowMenu = Find<QMenu>(form_.get(), "WindowMenu");
  // The Window menu's items are looked up only after aboutToShow, which the test emits itself
  // without showing the menu.
  emit windowMenu->aboutToShow();
  ASSERT_NE(windowMenu->findChild<QAction*>("CascadeItem"), nullptr);
  ASSERT_NE(windowMenu->findChild<QAction*>("TileItem"), nullptr);
  QAction* first = nullptr;
  for (QAction* item : windowMenu->actions()) {
    if (item->objectName().startsWith("WindowItem") && item->text().endsWith("file1.pcap")) first = item;
  }
  ASSERT_NE(first, nullptr) << "each window has its item";
  // There are three analysis windows by now (two files and the capture), so a third window item
  // exists.
  EXPECT_NE(windowMenu->findChild<QAction*>("WindowItem3"), nullptr);
  first->trigger();
  EXPECT_EQ(form_->mdiArea()->activeSubWindow(), windows[0]);

  // Files 3 to 12 are opened in turn, and the list shows the newest first. RecentFile1 is file12,
  // and RecentFile10 is file3; file1 and file2 fall off the end.
  for (size_t i = 2; i < paths.size(); ++i) form_->OpenCaptureFile(QString::fromStdString(paths[i]));
  auto* recent = Find<QMenu>(form_.get(), "OpenRecentMenu");
  emit recent->aboutToShow();
  QAction* newest = recent->findChild<QAction*>("RecentFile1");
  ASSERT_NE(newest, nullptr);
  EXPECT_TRUE(newest->text().endsWith(QString::fromStdString(paths[11])));
  EXPECT_NE(recent->findChild<QAction*>("RecentFile10"), nullptr);
  EXPECT_EQ(recent->findChild<QAction*>("RecentFile11"), nullptr) << "ten files are kept";
  const qsizetype before = form_->mdiArea()->subWindowList().size();
  // Choosing file3, which is already open, still adds one more window. Its title names the file.
  recent->findChild<QAction*>("RecentFile10")->trigger();
  ASSERT_EQ(form_->mdiArea()->subWindowList().size(), before + 1);
  EXPECT_EQ(form_->mdiArea()->activeSubWindow()->windowTitle(), "Protocol Packet Analyst - file3.pcap");
}

// Files named on the command line open behind the start-up windows' messages: the last
// file's window is in front, and it keeps the keyboard when the main window is activated
// (the connection monitor, opened at start, must not take the front back through focus).
TEST_F(MainWindowPartsTest, FilesGivenAtStartComeInFrontOfTheConnectionMonitor) {
  const std::vector<uint8_t>& frame = AdapterZeroFrames()[1];
  PacketList packets = {PsCreateSendPacket(nullptr, frame.data(), static_cast<DWORD>(frame.size()))};
  const std::string path = ScratchPath("given.pcap");
  ASSERT_EQ(SavePcapFile(path, packets), PS_SUCCESS);
  ReleasePacketList(packets);

  UseDriverFile();
  // The form is constructed directly, as at program start, so the adapter dialog is answered in
  // advance by ticking adapter 0.
  OnNextModalDialog("TZVSelectAdapterForm", TickAdapters({0}));
  form_ = std::make_unique<TZelvoranMainForm>();
  ASSERT_TRUE(form_->StartedUp());
  // The files are queued before the window is shown, as happens for files named on the command
  // line.
  form_->OpenCaptureFilesAfterStartUp({QString::fromStdString(path)});
  form_->showMaximized();
  ProcessEvents(20);
  ASSERT_NE(form_->ConnectionMonitorWindow(), nullptr);
  QMdiSubWindow* active = form_->mdiArea()->activeSubWindow();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->windowTitle().toStdString(), "Protocol Packet Analyst - given.pcap");
  ASSERT_NE(form_->focusWidget(), nullptr);
  EXPECT_TRUE(active->isAncestorOf(form_->focusWidget())) << "the keyboard is in the file's window";

  // Activating the main window must not hand the front to the connection monitor; the file's
  // window stays active.
  form_->activateWindow();
  ProcessEvents(20);
  EXPECT_EQ(form_->mdiArea()->activeSubWindow(), active);
}

// The status bar says "paused" while the window feeding it is paused.
TEST_F(MainWindowPartsTest, TheStatusBarSaysPaused) {
  StartProgram();
  form_->CaptureStartClick();
  ASSERT_NE(form_->CaptureWindow(), nullptr);
  auto* panel = Find<QLabel>(form_.get(), "PausedPanel");
  EXPECT_EQ(panel->text(), "");
  // PauseBtnClick toggles: the first call shows "paused", and the second clears the panel again.
  form_->CaptureWindow()->PauseBtnClick();
  EXPECT_EQ(panel->text(), "paused");
  form_->CaptureWindow()->PauseBtnClick();
  EXPECT_EQ(panel->text(), "");
  form_->CaptureStopClick();
}

}  // namespace
}  // namespace zv::test

#include "main_window_test.moc"

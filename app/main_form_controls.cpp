// The main window's menu and cool bar.
#include <QComboBox>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "app/main_images.h"
#include "app/zelvoran_main_form.h"

namespace {

constexpr int kNoImage = -1;
// Fixed pixel width of the capture profile combo box.
constexpr int kProfileBoxWidth = 145;

}  // namespace

// Names the item, connects its triggered signal to the handler, and returns it so callers can keep
// it or set its shortcut.
QAction* TZelvoranMainForm::AddMenuItem(QMenu* menu, const char* name, const QString& caption, int image,
                                        void (TZelvoranMainForm::*handler)()) {
  QAction* item = menu->addAction(MainImage(image), caption);
  item->setObjectName(name);
  connect(item, &QAction::triggered, this, handler);
  return item;
}

// The Capture and Options items are created here and kept in members; CreateCoolBar reads them for
// its buttons, so the menus are built first.
void TZelvoranMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("ZVMainMenu");

  QMenu* file = bar->addMenu("&File");
  file->setObjectName("File1");
  AddMenuItem(file, "Open1", "Open ...", 8, &TZelvoranMainForm::Open1Click)->setShortcut(QKeySequence::Open);
  AddMenuItem(file, "CaptureSelectAdapter", "Select Adapter ...", 5, &TZelvoranMainForm::CaptureSelectAdapterClick);
  AddMenuItem(file, "ZVExit", "&Exit", kNoImage, &TZelvoranMainForm::ZVExitClick);

  CaptureMenu = bar->addMenu("&Capture");
  CaptureMenu->setObjectName("CaptureMenu");
  CreateViewMenu(CaptureMenu->menuAction());
  // The Start, Stop and Stop and View states are refreshed each time the Capture menu opens.
  connect(CaptureMenu, &QMenu::aboutToShow, this, &TZelvoranMainForm::CaptureMenuClick);
  CaptureStartItem = AddMenuItem(CaptureMenu, "CaptureStart", "Start", 1, &TZelvoranMainForm::CaptureStartClick);
  CaptureStopItem = AddMenuItem(CaptureMenu, "CaptureStop", "Stop", 0, &TZelvoranMainForm::CaptureStopClick);
  // Stop stays disabled until a capture has started.
  CaptureStopItem->setEnabled(false);
  CaptureStopViewItem =
      AddMenuItem(CaptureMenu, "CaptureStopView", "Stop and View", 2, &TZelvoranMainForm::CaptureStopViewClick);
  CaptureStopViewItem->setEnabled(false);
  // Stop and View is hidden as well as disabled; its handler does nothing.
  CaptureStopViewItem->setVisible(false);

  QMenu* monitor = bar->addMenu("Monitor");
  monitor->setObjectName("Monitor1");
  AddMenuItem(monitor, "ConnectionItem", "Connection", 9, &TZelvoranMainForm::ConnectionItemClick);
  OptionsMenuItem = AddMenuItem(monitor, "OptionsMenuItem", "Options ...", 3, &TZelvoranMainForm::OptionsMenuItemClick);
  OptionsMenuItem->setStatusTip("Option and Filter");

  QMenu* tools = bar->addMenu("Tools");
  tools->setObjectName("Tools1");
  AddMenuItem(tools, "AddressBook1", "Address Book", 4, &TZelvoranMainForm::AddressBook1Click);
  AddMenuItem(tools, "PktGenMenuItem", "Packet Generator", kNoImage, &TZelvoranMainForm::PktGenMenuItemClick);

  QMenu* about = bar->addMenu("About");
  about->setObjectName("About1");
  AddMenuItem(about, "Help1", "Help", kNoImage, &TZelvoranMainForm::Help1Click);
  AddMenuItem(about, "SubmitBUG1", "Submit BUG ...", kNoImage, &TZelvoranMainForm::SubmitBUG1Click);
  AddMenuItem(about, "SomeAdvise1", "Your Suggestion ...", kNoImage, &TZelvoranMainForm::SomeAdvise1Click);
  about->addSeparator();
  AddMenuItem(about, "HomePage1", "Home Page ...", kNoImage, &TZelvoranMainForm::HomePage1Click);
  AddMenuItem(about, "About2", "About", kNoImage, &TZelvoranMainForm::About2Click);
  CreateWindowMenus(file);
}

// A button without an item is always enabled. With an item, a click triggers that item, so button
// and menu run the same handler; its enabled state is copied only here, and CaptureMenuClick keeps
// the three capture buttons in step later.
QToolButton* TZelvoranMainForm::AddToolButton(const char* name, QAction* item, const QString& caption, int image) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setText(caption);
  button->setIcon(MainImage(image));
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setEnabled(item == nullptr || item->isEnabled());
  if (item != nullptr) connect(button, &QToolButton::clicked, item, &QAction::trigger);
  return button;
}

void TZelvoranMainForm::CreateCoolBar() {
  QToolBar* coolBar = addToolBar("CoolBar");
  coolBar->setObjectName("CoolBar1");
  coolBar->setMovable(false);
  CaptureToolButton = AddToolButton("CaptureToolButton", CaptureStartItem, "Start", 1);
  CaptureStopToolButton = AddToolButton("CaptureStopToolButton", CaptureStopItem, "Stop", 0);
  // The button copies the item's disabled state at creation.
  CaptureStopViewToolButton = AddToolButton("CaptureStopViewToolButton", CaptureStopViewItem, "Stop and View", 2);
  coolBar->addWidget(CaptureToolButton);
  coolBar->addWidget(CaptureStopToolButton);
  // A widget inside a QToolBar is hidden through the QAction addWidget returns; hiding the button
  // itself would not remove it from the toolbar.
  coolBar->addWidget(CaptureStopViewToolButton)->setVisible(false);
  coolBar->addSeparator();
  // An icon-only button, so its hint is given as a tooltip.
  QToolButton* option = AddToolButton("OptionToolButton", OptionsMenuItem, QString(), 3);
  option->setToolTip("Option and Filter");
  coolBar->addWidget(option);
  // A fixed 8-pixel gap between the options button and the profile box.
  auto* spacer = new QWidget(coolBar);
  spacer->setFixedWidth(8);
  coolBar->addWidget(spacer);
  OptListComboBox = new QComboBox(coolBar);
  OptListComboBox->setObjectName("OptListComboBox");
  OptListComboBox->setFixedWidth(kProfileBoxWidth);
  OptListComboBox->setToolTip("Capture Profiles");
  // activated is emitted only for a choice the user makes, not when code changes the current
  // index, so refilling the box does not call OptListComboBoxSelect.
  connect(OptListComboBox, &QComboBox::activated, this, &TZelvoranMainForm::OptListComboBoxSelect);
  coolBar->addWidget(OptListComboBox);
}

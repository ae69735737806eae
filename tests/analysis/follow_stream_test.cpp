// Follow TCP Stream / Follow UDP Stream from the packet list's popup menu: the items
// enabled for the selected packet's transport, and the Follow Stream window's text in its
// three forms, its colours, find and save.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextBlock>
#include <QToolButton>

#include "tests/engine/streams/stream_frames.h"
// The stream frames' helpers first: the fixture adds a MakePacket of its own.
#include "analysis/follow_stream/follow_stream_form.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

using namespace streams;

// A second client on another address and port opens its own connection; its SYN comes first, so it
// becomes TCP stream 0 and the main conversation stream 1.
const Host kOtherClient{{10, 0, 0, 3}, 41000};

class FollowStreamTest : public AnalysisWindowTest {
 protected:
  FollowStreamTest() {
    window_ = OpenWindow();
    // Client data starts at sequence 101: "hello " fills 101-106, so "world\n" at 107 follows it
    // once the stream is put in order. The server's "ok\r\n" fills 501-504, so "late" at 515
    // leaves 505-514, ten bytes, missing.
    Deliver(window_, {
                         TcpFrame(kOtherClient, kServer, 1, 0, SYN),                      // 0: TCP stream 0
                         TcpFrame(kClient, kServer, 100, 0, SYN),                         // 1: TCP stream 1
                         TcpFrame(kServer, kClient, 500, 101, SYN | ACK),                 // 2
                         TcpFrame(kClient, kServer, 107, 501, PSH | ACK, "world\n"),      // 3: out of order
                         TcpFrame(kClient, kServer, 101, 501, PSH | ACK, "hello "),       // 4
                         TcpFrame(kClient, kServer, 101, 501, PSH | ACK, "hello "),       // 5: retransmitted
                         TcpFrame(kServer, kClient, 501, 113, PSH | ACK, "ok\r\n"),       // 6
                         TcpFrame(kServer, kClient, 515, 113, PSH | ACK, "late"),         // 7: 10 bytes lost before
                         UdpFrame(kClient, kServer, "datagram"),                          // 8: UDP stream 0
                         EthernetFrame(kStationB, kStationA, 0x0800, Bytes(10, 0x45)),    // 9: no transport
                     });
    // Grid rows are zero-based while the ID column starts at 1, so row 1 shows packet 2.
    grid_ = Find<QTableView>(window_, "DataStringGrid");
    menu_ = Find<QMenu>(window_, "DataPopupMenu");
  }
  // Selects the row, shows the popup menu's state and triggers the item when enabled.
  TFollowStreamForm* Follow(int row, const char* item) {
    grid_->selectRow(row);
    // Emitting aboutToShow lets the menu update its items' enabled state for the selected row
    // without opening it.
    QMetaObject::invokeMethod(menu_, "aboutToShow");
    QAction* action = Find<QAction>(menu_, item);
    // A disabled item yields nullptr, so tests can tell "not offered" apart from a window that did
    // not open.
    if (!action->isEnabled()) return nullptr;
    action->trigger();
    // The Follow Stream window is a child of the analysis window; the last match is returned, or
    // nullptr when there is none.
    QList<TFollowStreamForm*> forms = window_->findChildren<TFollowStreamForm*>("FollowStreamForm");
    return forms.isEmpty() ? nullptr : forms.back();
  }
  bool Enabled(int row, const char* item) {
    grid_->selectRow(row);
    QMetaObject::invokeMethod(menu_, "aboutToShow");
    return Find<QAction>(menu_, item)->isEnabled();
  }

  TZVDataAnalystForm* window_;
  QTableView* grid_;
  QMenu* menu_;
};

QString Text(TFollowStreamForm* form) { return Find<QPlainTextEdit>(form, "StreamText")->toPlainText(); }

// The colours of the text at the first occurrence of `what`.
QColor ForegroundAt(TFollowStreamForm* form, const QString& what) {
  QPlainTextEdit* view = Find<QPlainTextEdit>(form, "StreamText");
  QTextCursor cursor = view->document()->find(what);
  EXPECT_FALSE(cursor.isNull()) << what.toStdString();
  return cursor.charFormat().foreground().color();
}

// Rows 0 and 6 are TCP, row 8 is UDP and row 9 is an Ethernet frame with no transport, so it
// enables neither item.
TEST_F(FollowStreamTest, TheMenuOffersTheFollowItemOfTheSelectedPacketsTransport) {
  struct Case {
    int row;
    bool tcp, udp;
  } cases[] = {{0, true, false}, {6, true, false}, {8, false, true}, {9, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Enabled(c.row, "FollowTcpStream1"), c.tcp) << c.row;
    EXPECT_EQ(Enabled(c.row, "FollowUdpStream1"), c.udp) << c.row;
  }
  EXPECT_EQ(Find<QAction>(menu_, "FollowTcpStream1")->text(), "Follow TCP Stream");
  EXPECT_EQ(Find<QAction>(menu_, "FollowUdpStream1")->text(), "Follow UDP Stream");
}

TEST_F(FollowStreamTest, ShowsTheConversationInOrderWithGapsAndEachDirectionInItsColour) {
  TFollowStreamForm* form = Follow(6, "FollowTcpStream1");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isWindow());
  EXPECT_EQ(form->windowTitle(), "Follow TCP Stream (tcp.stream eq 1)");
  // The retransmitted "hello " appears once, "world\n" follows "hello " despite arriving earlier,
  // and the gap is written in place of the lost ten bytes.
  EXPECT_EQ(Text(form), "hello world\nok\n[10 bytes missing]\nlate");
  QString nodes = Find<QLabel>(form, "NodesLabel")->text();
  // Client bytes are 12 ("hello " plus "world\n", the retransmission not counted); server bytes
  // are 8 ("ok\r\n" plus "late"); the 7 packets are frames 1 to 7.
  EXPECT_TRUE(nodes.contains("10.0.0.1:40000 &rarr; 10.0.0.2:80: 12 bytes")) << nodes.toStdString();
  EXPECT_TRUE(nodes.contains("10.0.0.2:80 &rarr; 10.0.0.1:40000: 8 bytes")) << nodes.toStdString();
  EXPECT_TRUE(nodes.contains("7 packets, 10 bytes missing")) << nodes.toStdString();
  EXPECT_EQ(ForegroundAt(form, "hello"), NodeTextColour(0));
  EXPECT_EQ(ForegroundAt(form, "ok"), NodeTextColour(1));
  EXPECT_NE(NodeTextColour(0), NodeTextColour(1));
}

TEST_F(FollowStreamTest, FilterOnThisStreamShowsOnlyTheFollowedStreamsPacketsInTheList) {
  struct Case { int row; const char* item; const char* filter; QStringList ids; };
  // IDs are one-based, so stream 1's rows 1 to 7 appear as "2" to "8".
  const Case cases[] = {
      {3, "FollowTcpStream1", "tcp.stream eq 1", {"2", "3", "4", "5", "6", "7", "8"}},
      {0, "FollowTcpStream1", "tcp.stream eq 0", {"1"}},
      {8, "FollowUdpStream1", "udp.stream eq 0", {"9"}},
  };
  for (const Case& c : cases) {
    Find<QToolButton>(window_, "ClearFilterBtn")->click();  // the rows of the cases are those of the whole list
    TFollowStreamForm* form = Follow(c.row, c.item);
    ASSERT_NE(form, nullptr) << c.filter;
    // The form's filter button must write the stream's filter into the main window's bar and apply
    // it.
    Find<QPushButton>(form, "FilterStreamBtn")->click();
    ProcessEvents();
    EXPECT_EQ(Find<QComboBox>(window_, "DisplayFilterCombo")->currentText(), c.filter);
    QStringList ids;
    for (int row = 0; row < grid_->model()->rowCount(); ++row) ids << grid_->model()->index(row, 0).data().toString();
    EXPECT_EQ(ids, c.ids) << c.filter;
    form->close();
  }
}

TEST_F(FollowStreamTest, ShowsTheStreamAsHexDumpAndRaw) {
  TFollowStreamForm* form = Follow(4, "FollowTcpStream1");
  ASSERT_NE(form, nullptr);
  auto* showAs = Find<QComboBox>(form, "ShowAsCombo");
  showAs->setCurrentIndex(1);
  // Server lines are indented by four spaces and count offsets from the server's own first byte:
  // 0x0e is 14, the 4 bytes of "ok\r\n" plus the 10 missing ones.
  EXPECT_EQ(Text(form),
            "00000000  68 65 6c 6c 6f 20                                 hello\n"
            "00000006  77 6f 72 6c 64 0a                                 world.\n"
            "    00000000  6f 6b 0d 0a                                       ok..\n"
            "[10 bytes missing]\n"
            "    0000000e  6c 61 74 65                                       late\n");
  showAs->setCurrentIndex(2);
  // Raw shows each segment's bytes as lowercase hex, one line per segment, so "hello " and
  // "world\n" stay on separate lines although contiguous.
  EXPECT_EQ(Text(form), "68656c6c6f20\n776f726c640a\n6f6b0d0a\n[10 bytes missing]\n6c617465\n");
  EXPECT_EQ(form->Format(), FollowFormat::Raw);
}

TEST_F(FollowStreamTest, FindsTextFromTheCursorAndFromTheTopAgain) {
  TFollowStreamForm* form = Follow(8, "FollowUdpStream1");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "Follow UDP Stream (udp.stream eq 0)");
  EXPECT_EQ(Text(form), "datagram");
  auto* view = Find<QPlainTextEdit>(form, "StreamText");
  auto* find = Find<QLineEdit>(form, "FindEdit");
  auto* next = Find<QPushButton>(form, "FindNextBtn");
  auto* status = Find<QLabel>(form, "FindStatusLabel");
  find->setText("a");
  std::vector<int> starts;
  for (int i = 0; i < 4; ++i) {
    next->click();
    starts.push_back(view->textCursor().selectionStart());
  }
  // In "datagram" the letter a sits at 1, 3 and 6; the fourth search wraps to 1, and a wrap sets
  // no status text.
  EXPECT_EQ(starts, (std::vector<int>{1, 3, 6, 1}));
  EXPECT_TRUE(status->text().isEmpty());
  find->setText("absent");
  next->click();
  EXPECT_EQ(status->text(), "\"absent\" not found");
}

// The view leaves carriage returns out; the saved text keeps them.
TEST_F(FollowStreamTest, SavesWhatTheViewShowsAndReportsAFileItCannotWrite) {
  TFollowStreamForm* form = Follow(1, "FollowTcpStream1");
  ASSERT_NE(form, nullptr);
  // The file must keep the carriage return of "ok\r\n" that the view leaves out.
  AnswerNextFileDialog("FollowStreamSaveDialog", QString::fromStdString(ScratchPath("stream.txt")));
  Find<QPushButton>(form, "SaveAsBtn")->click();
  EXPECT_EQ(ReadText(ScratchPath("stream.txt")), "hello world\nok\r\n[10 bytes missing]\nlate");
  Find<QComboBox>(form, "ShowAsCombo")->setCurrentIndex(2);
  AnswerNextFileDialog("FollowStreamSaveDialog", QString::fromStdString(ScratchPath("raw.txt")));
  Find<QPushButton>(form, "SaveAsBtn")->click();
  // Once the view is switched to Raw, the saved file must match the view's text.
  EXPECT_EQ(ReadText(ScratchPath("raw.txt")), Text(form).toStdString());

  MessageRecorder messages;
  // A directory that does not exist makes the write fail; exactly one error message, carrying the
  // system's error text, must be shown.
  AnswerNextFileDialog("FollowStreamSaveDialog", QString::fromStdString(ScratchPath("no/such/dir/stream.txt")));
  Find<QPushButton>(form, "SaveAsBtn")->click();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Error);
  EXPECT_NE(messages.Messages()[0].text.find("No such file or directory"), std::string::npos);
}

TEST_F(FollowStreamTest, TheCloseButtonClosesAndDeletesTheWindow) {
  // QPointer becomes null once the form is deleted, so it can be checked after the close.
  QPointer<TFollowStreamForm> form = Follow(1, "FollowTcpStream1");
  ASSERT_FALSE(form.isNull());
  Find<QPushButton>(form, "CloseBtn")->click();
  // Processing events lets any deletion that was deferred run before the check.
  ProcessEvents();
  EXPECT_TRUE(form.isNull());
}

}  // namespace
}  // namespace zv::test

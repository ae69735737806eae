/*
 * Shows one FollowedStream, held by value in stream_, in a window of its own that deletes itself
 * when closed. The constructor builds the controls and then renders the ASCII view. Each change of
 * format rebuilds pieces_ with StreamViewPieces and repaints the view. Save writes pieces_, so the
 * file holds the text of the format that is selected. "Filter on this stream" emits
 * filterRequested with StreamFilter() and leaves acting on it to whoever connected the signal.
 */
#include "analysis/follow_stream/follow_stream_form.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/save_dialogs.h"
#include "engine/io/file_failure_text.h"
#include "platform/file_replacement.h"

namespace {

// Any kind other than Tcp is captioned "UDP".
const char* KindCaption(TransportKind kind) { return kind == TransportKind::Tcp ? "TCP" : "UDP"; }

// Adds up the bytes held by one direction's chunks; missing bytes are not counted.
uint64_t NodeBytes(const FollowedStream& stream, int node) {
  uint64_t bytes = 0;
  for (const FollowChunk& chunk : stream.chunks) {
    if (chunk.node == node) bytes += chunk.bytes.size();
  }
  return bytes;
}

// Missing bytes of both directions together.
uint64_t MissingBytes(const FollowedStream& stream) {
  uint64_t missing = 0;
  for (const FollowChunk& chunk : stream.chunks) missing += chunk.missing;
  return missing;
}

}  // namespace

TFollowStreamForm::TFollowStreamForm(FollowedStream stream, QWidget* parent)
    : QWidget(parent, Qt::Window), stream_(std::move(stream)) {
  setObjectName("FollowStreamForm");
  setAttribute(Qt::WA_DeleteOnClose);
  // For example, "Follow TCP Stream (tcp.stream eq 3)".
  setWindowTitle(QString("Follow %1 Stream (%2)").arg(KindCaption(stream_.id.kind), StreamFilter()));
  CreateControls();
  // Called directly because the format combo is connected only after its items are added, so
  // filling it rendered nothing.
  ShowAsChange(0);
  resize(760, 560);
}

void TFollowStreamForm::CreateControls() {
  auto* layout = new QVBoxLayout(this);
  NodesLabel = new QLabel(NodesText(), this);
  NodesLabel->setObjectName("NodesLabel");
  // Rich text, so the spans and colours built by NodesText are drawn.
  NodesLabel->setTextFormat(Qt::RichText);
  layout->addWidget(NodesLabel);

  StreamText = new QPlainTextEdit(this);
  StreamText->setObjectName("StreamText");
  StreamText->setReadOnly(true);
  StreamText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // A fixed-width font keeps the columns of the hex dump lined up.
  StreamText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(StreamText, 1);

  auto* findRow = new QHBoxLayout;
  findRow->addWidget(new QLabel("Find:", this));
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName("FindEdit");
  findRow->addWidget(FindEdit, 1);
  FindNextBtn = new QPushButton("Find Next", this);
  FindNextBtn->setObjectName("FindNextBtn");
  findRow->addWidget(FindNextBtn);
  FindStatusLabel = new QLabel(this);
  FindStatusLabel->setObjectName("FindStatusLabel");
  findRow->addWidget(FindStatusLabel);
  layout->addLayout(findRow);

  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(new QLabel("Show data as", this));
  ShowAsCombo = new QComboBox(this);
  ShowAsCombo->setObjectName("ShowAsCombo");
  ShowAsCombo->addItems({"ASCII", "Hex Dump", "Raw"});
  buttonRow->addWidget(ShowAsCombo);
  buttonRow->addStretch(1);
  FilterStreamBtn = new QPushButton("Filter on this stream", this);
  FilterStreamBtn->setObjectName("FilterStreamBtn");
  FilterStreamBtn->setToolTip(QString("Show only this stream's packets in the list (%1)").arg(StreamFilter()));
  buttonRow->addWidget(FilterStreamBtn);
  SaveAsBtn = new QPushButton("Save as ...", this);
  SaveAsBtn->setObjectName("SaveAsBtn");
  buttonRow->addWidget(SaveAsBtn);
  CloseBtn = new QPushButton("Close", this);
  CloseBtn->setObjectName("CloseBtn");
  buttonRow->addWidget(CloseBtn);
  layout->addLayout(buttonRow);

  // Connected after addItems, so filling the combo did not call ShowAsChange.
  connect(ShowAsCombo, &QComboBox::currentIndexChanged, this, &TFollowStreamForm::ShowAsChange);
  connect(FindNextBtn, &QPushButton::clicked, this, &TFollowStreamForm::FindNextClick);
  connect(FindEdit, &QLineEdit::returnPressed, this, &TFollowStreamForm::FindNextClick);
  connect(FilterStreamBtn, &QPushButton::clicked, this, [this] { emit filterRequested(StreamFilter()); });
  connect(SaveAsBtn, &QPushButton::clicked, this, &TFollowStreamForm::SaveAsClick);
  connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

// Each direction in its colours with the bytes it sent, then the packets and what is missing.
QString TFollowStreamForm::NodesText() const {
  QString text;
  // One line per direction, "A → B: N bytes", in that direction's colours. Endpoints are
  // HTML-escaped because the label shows rich text.
  for (int node = 0; node < 2; ++node) {
    text += QString("<span style=\"color:%1; background-color:%2\">%3 &rarr; %4: %5 bytes</span><br>")
                .arg(NodeTextColour(node).name(), NodeBackgroundColour(node).name(),
                     QString::fromStdString(EndpointText(stream_.nodes[node])).toHtmlEscaped(),
                     QString::fromStdString(EndpointText(stream_.nodes[1 - node])).toHtmlEscaped())
                .arg(NodeBytes(stream_, node));
  }
  // For example, "12 packets, 40 bytes missing"; the missing part appears only when it is not
  // zero.
  text += QString("%1 packets").arg(stream_.packets);
  if (uint64_t missing = MissingBytes(stream_); missing != 0) text += QString(", %1 bytes missing").arg(missing);
  return text;
}

FollowFormat TFollowStreamForm::Format() const {
  // Indexes follow the addItems order: 0 is ASCII, 1 is Hex Dump and 2 is Raw. Any other index,
  // such as -1, gives ASCII.
  switch (ShowAsCombo->currentIndex()) {
    case 1: return FollowFormat::Hex;
    case 2: return FollowFormat::Raw;
    default: return FollowFormat::Ascii;
  }
}

QString TFollowStreamForm::StreamFilter() const {
  // For example, UDP stream 7 gives "udp.stream eq 7".
  return QString("%1.stream eq %2").arg(stream_.id.kind == TransportKind::Tcp ? "tcp" : "udp").arg(stream_.id.number);
}

void TFollowStreamForm::ShowAsChange(int) {
  pieces_ = StreamViewPieces(stream_, Format());
  ShowStreamPieces(StreamText, pieces_);
  // The shown text has changed, so an old "not found" would no longer apply.
  FindStatusLabel->clear();
}

void TFollowStreamForm::FindNextClick() {
  QString wanted = FindEdit->text();
  if (wanted.isEmpty()) return;
  // find searches forward from the cursor and selects the match. When nothing is found, it
  // searches once more from the top, so a text that exists is always found.
  bool found = StreamText->find(wanted);
  if (!found) {
    StreamText->moveCursor(QTextCursor::Start);
    found = StreamText->find(wanted);
  }
  FindStatusLabel->setText(found ? QString() : QString("\"%1\" not found").arg(wanted));
}

void TFollowStreamForm::SaveAsClick() {
  SaveChoice choice =
      AskSavePath(this, "FollowStreamSaveDialog", "Save stream", "Text File(*.txt) (*.txt);;All Files(*.*) (*)", "txt");
  // An empty path writes nothing.
  if (choice.path.isEmpty()) return;
  // The file gets the piece texts exactly as built, carriage returns included; only the view
  // strips them.
  std::string text = JoinedText(pieces_);
  if (!zv::platform::WriteFileAtomically(choice.path.toStdString(), text.data(), text.size())) {
    ShowWriteFailure("The stream could not be saved.", choice.path.toStdString());
  }
}

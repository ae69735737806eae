/*
 * Builds and runs the data pattern dialog: the upper group holds where the pattern starts, its
 * offset, bytes and description, and the lower area shows decoded packets. The constructor fills
 * the group from an existing rule node when one is given, then shows the analysis window's
 * selected packet if there are any. OKBtnClick only validates and accepts; the caller reads the
 * result afterwards with GetRule. The decoded field tree of the shown packet belongs to the form
 * and is freed when another packet is shown or the form is destroyed.
 */
#include "options/data_pattern_form.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/core/status.h"
#include "options/packet_source.h"
#include "options/protocol_list_form.h"
#include "sdk/text_copy.h"
#include "widgets/dialog_buttons.h"
#include "widgets/hex_editor.h"

namespace {

// Serves both as the edit's character limit and as GetRule's byte limit.
constexpr int kDescriptionLimit = 1023;  // the 1024-character description buffer

}  // namespace

TDataPatternForm::TDataPatternForm(const PacketSource* packets, const ZV_RULE_TREE* existing, QWidget* parent)
    : CentredDialog(parent), packets_(packets) {
  setObjectName("TDataPatternForm");
  setWindowTitle("Data Pattern Editor");
  setModal(true);

  QDialogButtonBox* buttons = OkCancelButtons(this);
  // OK validates first: the box's own accept is replaced by the checks.
  disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::accepted, this, &TDataPatternForm::OKBtnClick);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CreatePatternGroup());
  layout->addWidget(CreatePacketArea(), 1);
  layout->addWidget(buttons);
  setFixedSize(620, 640);

  // FillFrom runs first so the protocol controls are then enabled to match the radio button it
  // restored.
  if (existing != nullptr) FillFrom(*existing);
  UpdateLocationControls();
  // Without packets, Previous and Next stay disabled and no packet is shown, leaving shownPacket_
  // at -1.
  bool havePackets = packets_ != nullptr && packets_->PacketCount() > 0;
  PreviousBtn->setEnabled(havePackets);
  NextBtn->setEnabled(havePackets);
  if (havePackets) {
    long long selected = packets_->SelectedPacket();
    // An out-of-range selection is pulled into range: -1 shows packet 0, and 9 with 5 packets
    // shows packet 4.
    ShowPacket(std::clamp(selected, 0LL, packets_->PacketCount() - 1));
  }
}

// FreeFieldTree clears the tree view as well as releasing the nodes.
TDataPatternForm::~TDataPatternForm() { FreeFieldTree(); }

QWidget* TDataPatternForm::CreatePatternGroup() {
  auto* group = new QGroupBox("Data Pattern:", this);
  FromPacketRadio = new QRadioButton("Packet", group);
  FromPacketRadio->setObjectName("FromPacketRadio");
  FromPacketRadio->setChecked(true);
  FromProtocolRadio = new QRadioButton("Protocol", group);
  FromProtocolRadio->setObjectName("FromProtocolRadio");
  // Only the Protocol radio is connected; its toggled signal fires on unchecking too, which covers
  // switching back to Packet.
  connect(FromProtocolRadio, &QRadioButton::toggled, this, &TDataPatternForm::UpdateLocationControls);
  OffsetEdit = new QSpinBox(group);
  OffsetEdit->setObjectName("OffsetEdit");
  // Offsets are limited to 0..65535; larger values from a rule or a field are clamped to 65535
  // when loaded.
  OffsetEdit->setRange(0, 65535);
  LengthEdit = new QSpinBox(group);
  LengthEdit->setObjectName("LengthEdit");
  LengthEdit->setRange(0, 65535);
  // Length is display only and follows the editor's byte count through dataChanged and
  // UpdateLength.
  LengthEdit->setReadOnly(true);
  LengthEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
  ProtocolLabel = new QLabel("Protocol:", group);
  ProtocolEdit = new QLineEdit(group);
  ProtocolEdit->setObjectName("ProtocolEdit");
  ProtocolEdit->setReadOnly(true);
  ProtocolBtn = new QToolButton(group);
  ProtocolBtn->setObjectName("ProtocolBtn");
  ProtocolBtn->setText("...");
  connect(ProtocolBtn, &QToolButton::clicked, this, &TDataPatternForm::ProtocolBtnClick);
  PatternEditor = new THexEditor(group);
  PatternEditor->setObjectName("PatternEditor");
  PatternEditor->setInsertMode(true);
  connect(PatternEditor, &THexEditor::dataChanged, this, &TDataPatternForm::UpdateLength);
  DescriptionEdit = new QLineEdit(group);
  DescriptionEdit->setObjectName("DescriptionEdit");
  DescriptionEdit->setMaxLength(kDescriptionLimit);

  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel("From:", group), 0, 0);
  grid->addWidget(FromPacketRadio, 0, 1);
  grid->addWidget(FromProtocolRadio, 0, 2);
  grid->addWidget(new QLabel("Offset:", group), 1, 0);
  grid->addWidget(OffsetEdit, 1, 1);
  grid->addWidget(new QLabel("Length:", group), 1, 2);
  grid->addWidget(LengthEdit, 1, 3);
  grid->addWidget(ProtocolLabel, 2, 0);
  grid->addWidget(ProtocolEdit, 2, 1, 1, 2);
  grid->addWidget(ProtocolBtn, 2, 3);
  grid->addWidget(PatternEditor, 3, 0, 1, 4);
  grid->addWidget(new QLabel("Descrption:", group), 4, 0);
  grid->addWidget(DescriptionEdit, 4, 1, 1, 3);
  grid->setRowMinimumHeight(3, 120);
  return group;
}

void TDataPatternForm::FillFrom(const ZV_RULE_TREE& node) {
  (node.FromProtocol == ZV_PATTERN_FROM_PROTOCOL ? FromProtocolRadio : FromPacketRadio)->setChecked(true);
  // Clamped to the spin box's maximum, e.g. an offset of 70000 shows as 65535.
  OffsetEdit->setValue(static_cast<int>(std::min<DWORD>(node.PatternOffset, 65535)));
  SetPatternProtocol(node.PatternProtocol);
  PatternEditor->setData(QByteArray(reinterpret_cast<const char*>(node.Pattern.data()),
                                    static_cast<qsizetype>(node.Pattern.size())));
  // Length is refreshed from the editor's size once the bytes are loaded.
  UpdateLength();
  DescriptionEdit->setText(QString::fromStdString(node.RuleDescription));
}

void TDataPatternForm::SetPatternProtocol(PROTOCOL_HANDLE protocol) {
  patternProtocol_ = protocol;
  // A null handle clears the protocol text.
  ProtocolEdit->setText(protocol == nullptr ? QString() : QString::fromUtf8(protocol->ProtocolName));
}

void TDataPatternForm::UpdateLocationControls() {
  bool fromProtocol = FromProtocolRadio->isChecked();
  ProtocolLabel->setEnabled(fromProtocol);
  ProtocolEdit->setEnabled(fromProtocol);
  ProtocolBtn->setEnabled(fromProtocol);
}

void TDataPatternForm::UpdateLength() { LengthEdit->setValue(static_cast<int>(PatternEditor->size())); }

void TDataPatternForm::ProtocolBtnClick() {
  TProtocolListForm form(this);
  // Cancelling, or accepting with no protocol, keeps the current one.
  if (form.exec() == QDialog::Accepted && form.Protocol() != nullptr) SetPatternProtocol(form.Protocol());
}

void TDataPatternForm::OKBtnClick() {
  auto refuse = [](const char* text) { ShowMessage(MessageKind::Error, "ERROR", text); };
  // Checks run in order, and the first that fails shows an error and keeps the dialog open; a
  // Protocol-based pattern needs a protocol chosen.
  if (DescriptionEdit->text().isEmpty()) return refuse("Please input this rule description!");
  if (FromProtocolRadio->isChecked() && patternProtocol_ == nullptr) return refuse("Please select protocol!");
  if (!FromPacketRadio->isChecked() && !FromProtocolRadio->isChecked()) return refuse("Please select location!");
  accept();
}

void TDataPatternForm::GetRule(ZV_RULE_TREE& fields) const {
  bool fromProtocol = FromProtocolRadio->isChecked();
  fields.FromProtocol = fromProtocol ? ZV_PATTERN_FROM_PROTOCOL : ZV_PATTERN_FROM_PACKET;
  // A protocol chosen earlier is dropped when Packet is selected.
  fields.PatternProtocol = fromProtocol ? patternProtocol_ : nullptr;
  fields.PatternOffset = static_cast<DWORD>(OffsetEdit->value());
  const QByteArray& bytes = PatternEditor->data();
  fields.Pattern.assign(bytes.begin(), bytes.end());
  std::string description = DescriptionEdit->text().toStdString();
  // The edit limits characters, but the UTF-8 text can take more bytes than characters, so it is
  // cut again here to the prefix length Utf8PrefixLength gives for the limit.
  description.resize(Utf8PrefixLength(description, kDescriptionLimit));
  fields.RuleDescription = description;
}

// The lower half of the data pattern dialog: one packet of the analysis window decoded
// as a field tree, stepped through with "Previous" and "Next"; "Set Data" takes the
// selected field's bytes into the pattern.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/field_nodes.h"
#include "options/data_pattern_form.h"
#include "options/packet_source.h"
#include "options/pattern_from_field.h"
#include "widgets/decode_tree_view.h"
#include "widgets/hex_editor.h"

QWidget* TDataPatternForm::CreatePacketArea() {
  auto* area = new QWidget(this);
  PacketTreeView = new QTreeWidget(area);
  PacketTreeView->setObjectName("PacketTreeView");
  PacketTreeView->setHeaderHidden(true);
  PreviousBtn = new QPushButton("Previous", area);
  PreviousBtn->setObjectName("PreviousBtn");
  NextBtn = new QPushButton("Next", area);
  NextBtn->setObjectName("NextBtn");
  SetDataBtn = new QPushButton("Set Data", area);
  SetDataBtn->setObjectName("SetDataBtn");
  SetDataBtn->setEnabled(false);
  PktLabel = new QLabel(area);
  PktLabel->setObjectName("PktLabel");
  connect(PreviousBtn, &QPushButton::clicked, this, &TDataPatternForm::PreviousBtnClick);
  connect(NextBtn, &QPushButton::clicked, this, &TDataPatternForm::NextBtnClick);
  connect(SetDataBtn, &QPushButton::clicked, this, &TDataPatternForm::SetDataBtnClick);
  // Set Data is enabled only while the current item maps to a decoded field node; with no current
  // item it is disabled.
  connect(PacketTreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { SetDataBtn->setEnabled(DecodeTreeNode(item) != nullptr); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(PreviousBtn);
  buttons->addWidget(NextBtn);
  buttons->addWidget(SetDataBtn);
  buttons->addStretch(1);
  buttons->addWidget(PktLabel);
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PacketTreeView, 1);
  layout->addLayout(buttons);
  return area;
}

void TDataPatternForm::FreeFieldTree() {
  // The view is cleared before the nodes are released, so no item is left mapping to a freed node.
  PacketTreeView->clear();
  if (fieldTree_ != nullptr) PsFreeFieldNodes(fieldTree_, 1, 1);
  fieldTree_ = nullptr;
}

void TDataPatternForm::ShowPacket(long long index) {
  FreeFieldTree();
  SetDataBtn->setEnabled(false);
  // The index and label change even when the packet cannot be fetched or decoded, so stepping
  // continues from that index with an empty tree.
  shownPacket_ = index;
  PktLabel->setText(QString::asprintf("Pkt = %lld", index));
  ZV_CATPURE_DATA_PACKET* packet = packets_->PacketAt(index);
  if (packet == nullptr || PsGetPacketFieldTree(packet, &fieldTree_) != PS_SUCCESS) return;
  // The item-to-field map is needed only while filling and is discarded afterwards.
  FieldItemMap items;
  FillDecodeTree(PacketTreeView, fieldTree_, items);
}

void TDataPatternForm::PreviousBtnClick() {
  // At packet 0, or with no packet shown yet, nothing changes.
  if (packets_ == nullptr || shownPacket_ <= 0) return;
  ShowPacket(shownPacket_ - 1);
}

void TDataPatternForm::NextBtnClick() {
  // With 5 packets and packet 4 shown, 4 + 1 >= 5, so Next does nothing.
  if (packets_ == nullptr || shownPacket_ + 1 >= packets_->PacketCount()) return;
  ShowPacket(shownPacket_ + 1);
}

void TDataPatternForm::SetDataBtnClick() {
  const ZV_PACKET_FIELD_NODE* field = DecodeTreeNode(PacketTreeView->currentItem());
  // shownPacket_ stays -1 until a packet has been shown.
  bool shown = packets_ != nullptr && shownPacket_ >= 0;
  ZV_CATPURE_DATA_PACKET* packet = shown ? packets_->PacketAt(shownPacket_) : nullptr;
  if (field == nullptr || packet == nullptr) return;
  // The pattern and offset are cleared before the choice is made, so a failed protocol choice
  // leaves an empty pattern at offset 0.
  PatternEditor->setData({});
  OffsetEdit->setValue(0);
  UpdateLength();
  DataPatternChoice choice;
  if (FromPacketRadio->isChecked()) {
    // From Packet, the choice comes from the field's bit offset and bit length alone, and the
    // pattern protocol is left as it was.
    choice = PatternFromPacket(*packet, field->BitOffset, field->BitLength);
  } else if (!PatternFromProtocol(*packet, *field, &choice)) {
    return;
  } else {
    // From Protocol, the choice's protocol also becomes the pattern protocol.
    SetPatternProtocol(choice.protocol);
  }
  OffsetEdit->setValue(static_cast<int>(std::min<DWORD>(choice.offset, 65535)));
  PatternEditor->setData(QByteArray(reinterpret_cast<const char*>(choice.bytes.data()),
                                    static_cast<qsizetype>(choice.bytes.size())));
  UpdateLength();
  // The description is replaced by the one the choice carries.
  DescriptionEdit->setText(QString::fromStdString(choice.description));
}

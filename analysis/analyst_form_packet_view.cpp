// The packet page's views of the selected packet: the decode tree, the hex view and the
// selection that links them.
#include <QTreeWidget>
#include <vector>

#include "analysis/analysis_images.h"
#include "analysis/data_string_grid.h"
#include "analysis/display_conversions.h"
#include "analysis/field_node_text.h"
#include "analysis/field_ranges.h"
#include "analysis/packet_list_model.h"
#include "analysis/zv_data_analyst_form.h"
#include "engine/analysis_pass.h"
#include "engine/field_nodes.h"
#include "widgets/hex_editor.h"

namespace {

constexpr int kNodeRole = Qt::UserRole;

const ZV_PACKET_FIELD_NODE* NodeOf(const QTreeWidgetItem* item) {
  return item == nullptr ? nullptr
                         : reinterpret_cast<const ZV_PACKET_FIELD_NODE*>(item->data(0, kNodeRole).value<quintptr>());
}

QTreeWidgetItem* MakeItem(const ZV_PACKET_FIELD_NODE& node, const QString& text) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, text.left(kTreeTextLimit));
  item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
  if (node.Reference != nullptr) item->setToolTip(0, QString::fromUtf8(node.Reference).left(kTreeTextLimit));
  DWORD colour = 0;
  PsGetProtocolColor(node.Protocol, &colour);
  item->setForeground(0, ColorFromColorref(colour));
  return item;
}

}  // namespace

const ZV_CATPURE_DATA_PACKET* TZVDataAnalystForm::ShownPacket() const { return model_->PacketAt(selectedPacket_); }

void TZVDataAnalystForm::DataStringGridSelectCell(int row) {
  if (model_->PacketAt(row) == nullptr) return;  // the empty row of an empty list
  ShowPacket(row);
}

void TZVDataAnalystForm::DataStringGridTopLeftChanged() { DataStringGrid->FillVisibleRows(); }

void TZVDataAnalystForm::ShowPacket(qsizetype index) {
  const qsizetype remembered = DataHexEditor->selectionStart();
  ClearPacketView();
  ZV_CATPURE_DATA_PACKET* packet = model_->PacketAt(index);
  DataHexEditor->setData(
      QByteArray(reinterpret_cast<const char*>(packet->Frame), static_cast<qsizetype>(packet->Header.CapturedLength)));
  selectedPacket_ = index;
  ZV_PACKET_FIELD_NODE* tree = nullptr;
  if (PsGetPacketFieldTree(packet, &tree) != PS_SUCCESS || tree == nullptr) return;
  fieldTree_ = tree;
  BuildTreeView();
  SelectFieldAt(remembered);
}

void TZVDataAnalystForm::ClearPacketView() {
  itemOfNode_.clear();
  DataTreeView->clear();
  DataHexEditor->setData(QByteArray());
  if (fieldTree_ != nullptr) PsFreeFieldNodes(fieldTree_, 1, 1);
  fieldTree_ = nullptr;
}

void TZVDataAnalystForm::ShowAgain() {
  if (ShownPacket() != nullptr) ShowPacket(selectedPacket_);
}

void TZVDataAnalystForm::BuildTreeView() {
  int topIndex = 0;
  for (const ZV_PACKET_FIELD_NODE* top = fieldTree_; top != nullptr; top = top->Next, ++topIndex) {
    QTreeWidgetItem* topItem = MakeItem(*top, NodeFieldText(*top));
    topItem->setIcon(0, AnalysisImage(NodeProtocolName(*top) == "ETHERNET" ? kEthernetNodeImage : kProtocolNodeImage));
    DataTreeView->addTopLevelItem(topItem);
    itemOfNode_.insert(top, topItem);
    // Deeper levels without recursion: a decoder may nest its fields deeply.
    std::vector<std::pair<const ZV_PACKET_FIELD_NODE*, QTreeWidgetItem*>> pending;
    for (const ZV_PACKET_FIELD_NODE* child = top->FirstChild; child != nullptr; child = child->Next) {
      QTreeWidgetItem* item = MakeItem(*child, NodeProtocolName(*child) + ": " + NodeFieldText(*child));
      item->setIcon(0, AnalysisImage(kFirstFieldImage + topIndex % kFieldImageCount));
      topItem->addChild(item);
      itemOfNode_.insert(child, item);
      pending.emplace_back(child, item);
    }
    while (!pending.empty()) {
      auto [parent, parentItem] = pending.back();
      pending.pop_back();
      for (const ZV_PACKET_FIELD_NODE* node = parent->FirstChild; node != nullptr; node = node->Next) {
        QTreeWidgetItem* item = MakeItem(*node, NodeFieldText(*node));
        parentItem->addChild(item);
        itemOfNode_.insert(node, item);
        pending.emplace_back(node, item);
      }
    }
  }
}

void TZVDataAnalystForm::SelectFieldBytes(const ZV_PACKET_FIELD_NODE* field) {
  if (field == nullptr) return;
  ByteRange bytes = FieldSelectionBytes(*field, static_cast<size_t>(DataHexEditor->size()));
  if (bytes.count == 0) {
    DataHexEditor->clearSelection();
    return;
  }
  DataHexEditor->select(static_cast<qsizetype>(bytes.first), static_cast<qsizetype>(bytes.first + bytes.count - 1));
}

void TZVDataAnalystForm::SelectFieldAt(qsizetype position) {
  if (fieldTree_ == nullptr || position < 0 || position >= DataHexEditor->size()) return;
  const ZV_PACKET_FIELD_NODE* field = SmallestFieldAt(fieldTree_, static_cast<size_t>(position));
  if (field == nullptr) return;
  QTreeWidgetItem* item = itemOfNode_.value(field);
  for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) parent->setExpanded(true);
  DataTreeView->setCurrentItem(item);
  SelectFieldBytes(field);
}

void TZVDataAnalystForm::DataHexEditorClick() { SelectFieldAt(DataHexEditor->cursorPosition()); }

void TZVDataAnalystForm::DataTreeViewChange(QTreeWidgetItem* current) { SelectFieldBytes(NodeOf(current)); }

void TZVDataAnalystForm::HexByteColour(qsizetype position, QColor& text, QColor&) const {
  if (fieldTree_ == nullptr) return;
  const ZV_PACKET_FIELD_NODE* field =
      ColouringFieldAt(fieldTree_, static_cast<size_t>(position), static_cast<size_t>(DataHexEditor->size()));
  if (field == nullptr) return;
  DWORD colour = 0;
  PsGetProtocolColor(field->Protocol, &colour);
  text = ColorFromColorref(colour);
}

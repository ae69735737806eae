// The packet page's views of the selected packet: the decode tree, the hex view and the
// selection that links them.
#include <QTreeWidget>

#include "analysis/data_string_grid.h"
#include "analysis/packet_list_model.h"
#include "analysis/zv_data_analyst_form.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/field_nodes.h"
#include "widgets/decode_tree_view.h"
#include "widgets/field_ranges.h"
#include "widgets/hex_editor.h"

// Null when no packet is selected (-1) or when the index lies past the list, as after the list has
// been cleared.
const ZV_CATPURE_DATA_PACKET* TZVDataAnalystForm::ShownPacket() const {
  const PacketList& packets = model_->Packets();
  return selectedPacket_ >= 0 && static_cast<size_t>(selectedPacket_) < packets.size()
             ? packets[static_cast<size_t>(selectedPacket_)]
             : nullptr;
}

// The row is mapped through the model, because filtering and sorting make a row number differ from
// the packet's index.
void TZVDataAnalystForm::DataStringGridSelectCell(int row) {
  const qsizetype packetIndex = model_->PacketIndexAt(row);
  if (packetIndex < 0) return;  // the empty row of an empty list
  ShowPacket(packetIndex);
}

void TZVDataAnalystForm::DataStringGridTopLeftChanged() { DataStringGrid->FillVisibleRows(); }

// The hex selection start is read before ClearPacketView empties the hex editor, so the field at
// the same byte offset is selected in the new packet. If no field tree comes back, the bytes are
// still shown but the tree stays empty. The index must lie inside the packet list.
void TZVDataAnalystForm::ShowPacket(qsizetype index) {
  const qsizetype remembered = DataHexEditor->selectionStart();
  ClearPacketView();
  ZV_CATPURE_DATA_PACKET* packet = model_->Packets()[static_cast<size_t>(index)];
  DataHexEditor->setData(
      QByteArray(reinterpret_cast<const char*>(packet->Frame), static_cast<qsizetype>(packet->Header.CapturedLength)));
  selectedPacket_ = index;
  ZV_PACKET_FIELD_NODE* tree = nullptr;
  if (PsGetPacketFieldTree(packet, &tree) != PS_SUCCESS || tree == nullptr) return;
  fieldTree_ = tree;
  BuildTreeView();
  SelectFieldAt(remembered);
}

// The item map is cleared together with the tree items it points to, and the engine's field nodes
// are freed and forgotten, so a second call frees nothing.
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

void TZVDataAnalystForm::BuildTreeView() { FillDecodeTree(DataTreeView, fieldTree_, itemOfNode_); }

void TZVDataAnalystForm::SelectFieldBytes(const ZV_PACKET_FIELD_NODE* field) {
  SelectFieldBytesIn(DataHexEditor, field);
}

// Positions outside the shown bytes are ignored. Otherwise the smallest field covering the byte is
// selected in both the tree and the hex view.
void TZVDataAnalystForm::SelectFieldAt(qsizetype position) {
  if (fieldTree_ == nullptr || position < 0 || position >= DataHexEditor->size()) return;
  const ZV_PACKET_FIELD_NODE* field = SmallestFieldAt(fieldTree_, static_cast<size_t>(position));
  if (field == nullptr) return;
  SelectDecodeTreeItem(DataTreeView, itemOfNode_.value(field));
  SelectFieldBytes(field);
}

void TZVDataAnalystForm::DataHexEditorClick() { SelectFieldAt(DataHexEditor->cursorPosition()); }

void TZVDataAnalystForm::DataTreeViewChange(QTreeWidgetItem* current) { SelectFieldBytes(DecodeTreeNode(current)); }

// Only the text colour is replaced, and only by a valid colour; the background is left as it came.
void TZVDataAnalystForm::HexByteColour(qsizetype position, QColor& text, QColor&) const {
  QColor colour = FieldByteColour(fieldTree_, position, DataHexEditor->size());
  if (colour.isValid()) text = colour;
}

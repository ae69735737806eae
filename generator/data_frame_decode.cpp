// The frame editor's live decode: the tree of the bytes as they are now, shown while the
// dialog is expanded and linked both ways to the hex editor.
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/field_nodes.h"
#include "engine/packets/packet.h"
#include "generator/data_frame_form.h"
#include "widgets/field_ranges.h"
#include "widgets/hex_editor.h"

void TDataFrameForm::CreateDecodeTree() {
  DataTreeView = new QTreeWidget(this);
  DataTreeView->setObjectName("DataTreeView");
  DataTreeView->setHeaderHidden(true);
  DataTreeView->setRootIsDecorated(true);
  DataTreeView->setEnabled(false);
  DataTreeView->setVisible(false);
  connect(DataTreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { DataTreeViewChange(current); });
}

void TDataFrameForm::AdvanceButtonClick() {
  expanded_ = !expanded_;
  AdvanceButton->setText(expanded_ ? "Analyze >>" : "Analyze <<");
  setFixedHeight(expanded_ ? kExpandedHeight : kCollapsedHeight);
  DataTreeView->setVisible(expanded_);
  DataTreeView->setEnabled(expanded_);
  if (expanded_) DecodeFrame();
}

void TDataFrameForm::DataHexEditorStateChanged() {
  UpdateOkEnabled();
  SizeLabel->setText(QString::asprintf("%d bytes", static_cast<int>(DataHexEditor->size())));
  if (expanded_) SelectFieldAtCursor();
}

void TDataFrameForm::DataHexEditorModified() {
  UpdateOkEnabled();
  if (expanded_) DecodeFrame();
}

void TDataFrameForm::ClearDecode() {
  itemOfNode_.clear();
  DataTreeView->clear();
  if (fieldTree_ != nullptr) PsFreeFieldNodes(fieldTree_, 1, 1);
  fieldTree_ = nullptr;
}

void TDataFrameForm::DecodeFrame() {
  const QSignalBlocker quiet(DataTreeView);  // a rebuilt tree selects no bytes
  ClearDecode();
  ZV_ADAPTER_OPEN_BLOCK* adapter = SelectedAdapter();
  const QByteArray& bytes = DataHexEditor->data();
  if (bytes.isEmpty() || adapter == nullptr) {
    DataHexEditor->viewport()->update();
    return;
  }
  ZV_CATPURE_DATA_PACKET* packet =
      PsCreateSendPacket(adapter, reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<DWORD>(bytes.size()));
  if (packet == nullptr) return;
  ZV_PACKET_FIELD_NODE* tree = nullptr;
  if (PsGetPacketFieldTree(packet, &tree) == PS_SUCCESS && tree != nullptr) {
    fieldTree_ = tree;
    FillDecodeTree(DataTreeView, fieldTree_, itemOfNode_);
    DataTreeView->expandAll();
  }
  PsDereferencePacket(packet);
  DataHexEditor->viewport()->update();
}

void TDataFrameForm::SelectFieldAtCursor() {
  if (fieldTree_ == nullptr) return;
  const ZV_PACKET_FIELD_NODE* field = SmallestFieldAt(fieldTree_, static_cast<size_t>(DataHexEditor->cursorPosition()));
  QTreeWidgetItem* item = itemOfNode_.value(field);
  if (item == nullptr || item == DataTreeView->currentItem()) return;
  const QSignalBlocker quiet(DataTreeView);  // following the cursor must not select bytes under it
  SelectDecodeTreeItem(DataTreeView, item);
}

void TDataFrameForm::DataTreeViewChange(QTreeWidgetItem* current) {
  // The node chosen in the tree stays chosen: selecting its bytes moves the cursor onto
  // its first byte, whose smallest field may be a child of the node.
  const QSignalBlocker quiet(DataHexEditor);
  SelectFieldBytesIn(DataHexEditor, DecodeTreeNode(current));
}

// The frame editor: the adapter to send on, a description and the frame's bytes in a
// hex editor, with a size dialog, an Internet checksum over a selected range and, when
// expanded ("Analyze >>"), a live decode of the bytes linked to the hex editor.
#pragma once

#include <QDialog>

#include "engine/capture/send_frames.h"
#include "widgets/decode_tree_view.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class THexEditor;

class TDataFrameForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kCollapsedHeight = 308;
  static constexpr int kExpandedHeight = 565;
  static constexpr int kNewFrameSize = 100;

  // Add mode: the open adapters offered (the first selected), 100 zero bytes.
  explicit TDataFrameForm(QWidget* parent = nullptr);
  ~TDataFrameForm() override;

  // Modify mode: the frame's adapter (none selected when it is not among the open
  // adapters), description and bytes.
  void PresetFrame(const ComposedFrame& frame);
  // After OK: the chosen adapter (borrowed), the description and a copy of the bytes.
  const ComposedFrame& Result() const { return result_; }

 public slots:
  void OkBitBtnClick();
  void SizeBitBtnClick();
  void CRCBitBtnClick();
  void IPChecksum1Click();
  void AdvanceButtonClick();
  void DataHexEditorStateChanged();
  void DataHexEditorModified();
  void DataTreeViewChange(QTreeWidgetItem* current);
  void UpdateOkEnabled();

 private:
  QWidget* CreateHeader();
  QWidget* CreateFrameFields();
  QWidget* CreateEditorButtons();
  void CreateDecodeTree();
  void FillAdapterBox();
  ZV_ADAPTER_OPEN_BLOCK* SelectedAdapter() const;
  void LoadBytes(const QByteArray& bytes);
  void DecodeFrame();
  void ClearDecode();
  void SelectFieldAtCursor();

  QComboBox* NICComboBoxEx = nullptr;
  QLineEdit* NameEdit = nullptr;
  QPushButton* OkBitBtn = nullptr;
  THexEditor* DataHexEditor = nullptr;
  QPushButton* SizeBitBtn = nullptr;
  QLabel* SizeLabel = nullptr;
  QPushButton* CRCBitBtn = nullptr;
  QLabel* CrcLabel = nullptr;
  QPushButton* AdvanceButton = nullptr;
  QTreeWidget* DataTreeView = nullptr;
  QMenu* CRCPopupMenu = nullptr;

  bool expanded_ = false;
  ComposedFrame result_;
  ZV_PACKET_FIELD_NODE* fieldTree_ = nullptr;  // owned: the decode shown in the tree
  FieldItemMap itemOfNode_;
};

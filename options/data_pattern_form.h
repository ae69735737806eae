// "Data Pattern Editor": the bytes a data-pattern rule compares, where they start (from
// the frame's first byte or from a protocol's), and the rule's description; the bytes
// may be taken from a decoded field of one of the analysis window's packets.
#pragma once

#include "engine/profiles/rule_tree.h"
#include "widgets/centred_dialog.h"

class PacketSource;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class THexEditor;

class TDataPatternForm : public CentredDialog {
  Q_OBJECT

 public:
  // packets may be empty; the form is filled from an existing data-pattern node when one
  // is given.
  TDataPatternForm(const PacketSource* packets, const ZV_RULE_TREE* existing, QWidget* parent = nullptr);
  ~TDataPatternForm() override;

  // FromProtocol, PatternProtocol, PatternOffset, the pattern bytes and the description.
  void GetRule(ZV_RULE_TREE& fields) const;

 public slots:
  void PreviousBtnClick();
  void NextBtnClick();
  void SetDataBtnClick();
  void ProtocolBtnClick();
  void OKBtnClick();

 private:
  QWidget* CreatePatternGroup();
  QWidget* CreatePacketArea();
  void FillFrom(const ZV_RULE_TREE& node);
  void ShowPacket(long long index);
  void FreeFieldTree();
  void SetPatternProtocol(PROTOCOL_HANDLE protocol);
  void UpdateLocationControls();
  void UpdateLength();

  const PacketSource* packets_;
  long long shownPacket_ = -1;
  ZV_PACKET_FIELD_NODE* fieldTree_ = nullptr;
  PROTOCOL_HANDLE patternProtocol_ = nullptr;

  QRadioButton* FromPacketRadio = nullptr;
  QRadioButton* FromProtocolRadio = nullptr;
  QSpinBox* OffsetEdit = nullptr;
  QSpinBox* LengthEdit = nullptr;
  QLabel* ProtocolLabel = nullptr;
  QLineEdit* ProtocolEdit = nullptr;
  QToolButton* ProtocolBtn = nullptr;
  THexEditor* PatternEditor = nullptr;
  QLineEdit* DescriptionEdit = nullptr;
  QTreeWidget* PacketTreeView = nullptr;
  QPushButton* PreviousBtn = nullptr;
  QPushButton* NextBtn = nullptr;
  QPushButton* SetDataBtn = nullptr;
  QLabel* PktLabel = nullptr;
};

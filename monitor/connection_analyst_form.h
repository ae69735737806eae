// A connection analyst window: the copied traffic of one monitored application. Its
// connections in a tree, its packets in a grid (one connection's alone when one is
// chosen), and the chosen packet's decoded fields and payload bytes; search and a text
// export of the shown packets.
#pragma once

#include <QWidget>
#include <vector>

#include "platform/driver/connection_records.h"
#include "sdk/zvsdk.h"

class ConnectionDropsBar;
class ConnectionPacketModel;
class QMenu;
class QAction;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class THexEditor;

class TZVConnectionAnalystForm : public QWidget {
  Q_OBJECT

 public:
  explicit TZVConnectionAnalystForm(const QString& applicationPath, QWidget* parent = nullptr);
  // Releases every packet and gives their memory back.
  ~TZVConnectionAnalystForm() override;

  const QString& ApplicationPath() const { return applicationPath_; }
  // Keeps the packet (taking a reference) and shows its row; false when the memory limit
  // is reached and the packet is not kept.
  bool AddConnectionPacket(CAPTURE_CONNECTION_PACKET* packet);

  int ShownRowCount() const;
  size_t PacketCount() const { return packets_.size(); }
  QTreeWidget* procTreeView() const { return ProcTreeView; }
  QTableView* dataStringGrid() const { return DataStringGrid; }
  QTreeWidget* dataTreeView() const { return DataTreeView; }
  THexEditor* dataHexEditor() const { return DataHexEditor; }
  ConnectionPacketModel* packetModel() const { return model_; }
  ConnectionDropsBar* dropsBar() const { return dropsBar_; }
  // The counts of monitored traffic lost (PsGetConnectionPacketsLost) in the status area.
  void ShowConnectionDrops(DWORD kernelDropped, DWORD driverDropped);

  // Runs the program's last search from the grid row `start` (0-based).
  void SearchPackets(int start);
  // Writes the shown packets to the file as text; PS_SUCCESS or PS_FAILURE.
  int ExportShownPackets(const std::string& path);

 public slots:
  void ProcTreeViewChange();
  void DataStringGridSelectCell(const QModelIndex& current);
  void SearchItemClick();
  void SearchNextItemClick();
  void ExportItemClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateTree();
  QTreeWidgetItem* ConnectionNode(CAPTURE_CONNECTION_PACKET* packet);
  void AddRow(CAPTURE_CONNECTION_PACKET* packet);
  void RebuildGrid();
  void ShowPacket(CAPTURE_CONNECTION_PACKET* packet);
  void ClearPacketViews();
  int SelectedRow() const;

  QString applicationPath_;
  std::vector<CAPTURE_CONNECTION_PACKET*> packets_;          // one reference each, in arrival order
  std::vector<HOOKPROC_NETWORKCONNECTION> connectionItems_;  // one per connection id seen
  std::vector<DWORD> filter_;                                 // connection ids shown; empty: all
  ZV_PACKET_FIELD_NODE* fieldTree_ = nullptr;

  QTreeWidget* ProcTreeView = nullptr;
  QTreeWidgetItem* applicationNode_ = nullptr;
  QTreeWidgetItem* groups_[3] = {};  // IP, TCP, UDP by connection kind
  QTableView* DataStringGrid = nullptr;
  ConnectionPacketModel* model_ = nullptr;
  QTreeWidget* DataTreeView = nullptr;
  THexEditor* DataHexEditor = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* SearchNextItem = nullptr;
  ConnectionDropsBar* dropsBar_ = nullptr;
};

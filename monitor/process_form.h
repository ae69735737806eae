// "Connection Monitor": every process that owns network endpoints, with its IP, TCP and
// UDP endpoints below it, refreshed every second from the driver's connection table. From
// it the user closes TCP connections, monitors connections or whole applications, and
// looks at an application's properties.
#pragma once

#include <QWidget>

#include "platform/driver/connection_records.h"

class ConnectionDropsBar;
class QAction;
class QMenu;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class ProcTreeItem;

class TZVProcessForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 1000;

  explicit TZVProcessForm(QWidget* parent = nullptr);

  QTreeWidget* procTreeView() const { return ProcTreeView; }
  ConnectionDropsBar* dropsBar() const { return dropsBar_; }

 public slots:
  // One refresh from the driver's table, and of the counts of monitored traffic lost; a
  // failing read keeps the tree as it is.
  void RefreshConnections();
  void MonitorItItemClick();
  void CloseConnectionItemClick();
  void Property1Click();
  void ToolButton1Click();
  void ProcPopupMenuPopup(const QPoint& position);
  void ProcTreeViewChange();

 private:
  struct Commands {
    bool monitor = false;
    QString monitorCaption = "Monitor It!";
    bool close = false;
    bool property = false;
  };
  Commands CommandsFor(ProcTreeItem* item) const;
  void ApplyCommands(const Commands& commands);
  ProcTreeItem* SelectedNode() const;
  ProcTreeItem* ProcessNode(const QString& ownerText, DWORD processId);
  void AddConnection(ProcTreeItem* process, const HOOKPROC_NETWORKCONNECTION& entry);
  void RemoveAbsentNodes();
  void QueryMonitoredApplications();
  void ProcTreeViewCalcNodeAttributes(QTreeWidgetItem* item);
  void ColourAllNodes();

  QTreeWidget* ProcTreeView = nullptr;
  QToolButton* ToolButton1 = nullptr;
  QToolButton* MonitorToolButton = nullptr;
  QToolButton* CloseToolButton = nullptr;
  QMenu* ProcPopupMenu = nullptr;
  QAction* MonitorItItem = nullptr;
  QAction* CloseConnectionItem = nullptr;
  QAction* Property1 = nullptr;
  QTimer* RefreshTimer = nullptr;
  ConnectionDropsBar* dropsBar_ = nullptr;
};

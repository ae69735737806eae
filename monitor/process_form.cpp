/*
 * Builds a three-level tree of process, protocol group and endpoint from the driver's connection
 * list, and updates it in place every kRefreshMs. Each refresh marks every node unseen, re-adds or
 * updates nodes for the current entries, deletes what was not seen, then rereads each
 * application's monitored flag and recolours the tree. The selected node decides which commands
 * the toolbar and the context menu offer, and CommandsFor is checked again when a command runs.
 * Monitored items are drawn red unless selected.
 */
#include "monitor/process_form.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

#include "engine/connections/connection_control.h"
#include "engine/connections/connection_owner.h"
#include "engine/connections/connection_table.h"
#include "monitor/application_facts.h"
#include "monitor/application_properties_form.h"
#include "monitor/choose_app_form.h"
#include "monitor/connection_drops_bar.h"
#include "monitor/connection_node_text.h"

// The kind stored in each ProcTreeItem matches its depth: top-level processes, then protocol
// groups, then connections.
enum NodeKind { kProcessNode = 0, kProtocolNode = 1, kConnectionNode = 2 };

namespace {

// The protocol nodes below a process, in this order, by entry kind.
constexpr const char* kProtocolCaptions[] = {"IP", "TCP", "UDP"};
// One image per caption above, in the same order.
constexpr int kProtocolImages[] = {kUdpGroupImage, kTcpGroupImage, kUdpGroupImage};

// Maps the image numbers used here and by ConnectionNodeImage to style icons; any other number
// gives a null icon.
QIcon Image(int index) {
  QStyle* style = QApplication::style();
  switch (index) {
    case kTcpGroupImage: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case kUdpGroupImage: return style->standardIcon(QStyle::SP_DirIcon);
    case kTcpConnectionImage: return style->standardIcon(QStyle::SP_ArrowRight);
    case kEndpointImage: return style->standardIcon(QStyle::SP_DialogApplyButton);
    default: return {};
  }
}

}  // namespace

// A tree node with its record: the node kind, the count of the current refresh, and for
// a process its id, owner text and monitored flag; for a connection its present flag and
// entry.
class ProcTreeItem : public QTreeWidgetItem {
 public:
  explicit ProcTreeItem(NodeKind kind) : kind(kind) {}
  NodeKind kind;
  // Entries counted under this node in the current refresh; a process left at 0 is deleted by
  // RemoveAbsentNodes.
  DWORD count = 0;
  DWORD processId = 0;
  QString ownerText;
  bool monitored = false;
  // Set when the current refresh saw this connection, and cleared at the start of each refresh.
  bool present = false;
  // Copy of the entry from the last refresh that saw it; the monitor and close commands act on it.
  HOOKPROC_NETWORKCONNECTION entry{};
};

TZVProcessForm::TZVProcessForm(QWidget* parent) : QWidget(parent) {
  setObjectName("TZVProcessForm");
  setWindowTitle("Connection Monitor");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* tools = new QToolBar(this);
  auto addButton = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(tools);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(style()->standardIcon(icon));
    tools->addWidget(button);
    return button;
  };
  ToolButton1 = addButton("ToolButton1", "Monitor specified application", QStyle::SP_FileDialogContentsView);
  MonitorToolButton = addButton("MonitorToolButton", "Monitor!", QStyle::SP_MediaPlay);
  CloseToolButton = addButton("CloseToolButton", "Close Connection", QStyle::SP_DialogCloseButton);
  // Disabled until a node whose commands allow them is selected.
  MonitorToolButton->setEnabled(false);
  CloseToolButton->setEnabled(false);
  ProcTreeView = new QTreeWidget(this);
  ProcTreeView->setObjectName("ProcTreeView");
  ProcTreeView->setHeaderHidden(true);
  ProcTreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);  // long texts scroll, never cut
  ProcTreeView->header()->setStretchLastSection(false);
  ProcTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  ProcTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ProcPopupMenu = new QMenu(this);
  ProcPopupMenu->setObjectName("ProcPopupMenu");
  MonitorItItem = ProcPopupMenu->addAction("Monitor It!", this, &TZVProcessForm::MonitorItItemClick);
  MonitorItItem->setObjectName("MonitorItItem");
  CloseConnectionItem = ProcPopupMenu->addAction("Close connection", this, &TZVProcessForm::CloseConnectionItemClick);
  CloseConnectionItem->setObjectName("CloseConnectionItem");
  ProcPopupMenu->addSeparator();
  Property1 = ProcPopupMenu->addAction("Property...", this, &TZVProcessForm::Property1Click);
  Property1->setObjectName("Property1");
  RefreshTimer = new QTimer(this);
  RefreshTimer->setObjectName("RefreshTimer");
  connect(RefreshTimer, &QTimer::timeout, this, &TZVProcessForm::RefreshConnections);
  connect(ToolButton1, &QToolButton::clicked, this, &TZVProcessForm::ToolButton1Click);
  connect(MonitorToolButton, &QToolButton::clicked, this, &TZVProcessForm::MonitorItItemClick);
  connect(CloseToolButton, &QToolButton::clicked, this, &TZVProcessForm::CloseConnectionItemClick);
  connect(ProcTreeView, &QTreeWidget::customContextMenuRequested, this, &TZVProcessForm::ProcPopupMenuPopup);
  connect(ProcTreeView, &QTreeWidget::itemSelectionChanged, this, &TZVProcessForm::ProcTreeViewChange);
  dropsBar_ = new ConnectionDropsBar(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tools);
  layout->addWidget(ProcTreeView);
  layout->addWidget(dropsBar_);
  resize(680, 520);
  // Filled once now, so the window does not stay empty until the timer's first tick.
  RefreshConnections();
  RefreshTimer->start(kRefreshMs);
}

void TZVProcessForm::RefreshConnections() {
  dropsBar_->Refresh();
  DWORD count = 0;
  // The first call passes no buffer and only asks for the count; a failure leaves the tree
  // untouched.
  if (PsGetConnections(nullptr, &count, nullptr, nullptr) != PS_SUCCESS) return;
  // Nothing to add and nothing to remove.
  if (count == 0 && ProcTreeView->topLevelItemCount() == 0) return;
  std::vector<HOOKPROC_NETWORKCONNECTION> entries(count);
  // With an empty table the buffer stays empty and no call is made, so the sweep below removes
  // every node.
  if (count != 0 && PsGetConnections(entries.data(), &count, nullptr, nullptr) != PS_SUCCESS) return;
  PsTidyConnections(entries.data(), static_cast<DWORD>(entries.size()));
  // Mark phase: every count is zeroed and every present flag cleared, so only what the entries
  // below touch survives RemoveAbsentNodes.
  for (int p = 0; p < ProcTreeView->topLevelItemCount(); ++p) {
    auto* process = static_cast<ProcTreeItem*>(ProcTreeView->topLevelItem(p));
    process->count = 0;
    for (int g = 0; g < process->childCount(); ++g) {
      auto* group = static_cast<ProcTreeItem*>(process->child(g));
      group->count = 0;
      for (int c = 0; c < group->childCount(); ++c) static_cast<ProcTreeItem*>(group->child(c))->present = false;
    }
  }
  for (const HOOKPROC_NETWORKCONNECTION& entry : entries) {
    // Hidden entries are treated as absent, so their nodes are removed.
    if (entry.State == ZV_CONNECTION_HIDDEN) continue;
    std::string owner;
    // Entries whose owner cannot be named all gather under one "Unknown" process node, because
    // ProcessNode matches by this text.
    if (PsGetConnectionOwnerName(entry, &owner) != PS_SUCCESS) owner = "Unknown";
    AddConnection(ProcessNode(QString::fromStdString(owner), entry.ProcessId), entry);
  }
  // The sweep runs before the query and the colouring so those visit only surviving nodes;
  // ProcTreeViewChange comes last because the selected node may have changed or been deleted.
  RemoveAbsentNodes();
  QueryMonitoredApplications();
  ColourAllNodes();
  ProcTreeViewChange();
}

ProcTreeItem* TZVProcessForm::ProcessNode(const QString& ownerText, DWORD processId) {
  for (int p = 0; p < ProcTreeView->topLevelItemCount(); ++p) {
    auto* process = static_cast<ProcTreeItem*>(ProcTreeView->topLevelItem(p));
    // Matched by owner text, case-insensitively, not by process id: two processes of one
    // application share a node, which keeps the id of the process seen first.
    if (process->ownerText.compare(ownerText, Qt::CaseInsensitive) == 0) return process;
  }
  auto* process = new ProcTreeItem(kProcessNode);
  process->processId = processId;
  process->ownerText = ownerText;
  process->setText(0, ApplicationCaption(ownerText));
  process->setIcon(0, ApplicationIcon(ownerText));
  process->setToolTip(0, ownerText);
  ProcTreeView->addTopLevelItem(process);
  // The three groups are created in caption order, so a group's child index equals the entry kind
  // that AddConnection uses to find it.
  for (int kind = 0; kind < 3; ++kind) {
    auto* group = new ProcTreeItem(kProtocolNode);
    group->setText(0, kProtocolCaptions[kind]);
    group->setIcon(0, Image(kProtocolImages[kind]));
    process->addChild(group);
    group->setExpanded(true);  // a new process shows its endpoints; what the user folds stays folded
  }
  process->setExpanded(true);
  return process;
}

void TZVProcessForm::AddConnection(ProcTreeItem* process, const HOOKPROC_NETWORKCONNECTION& entry) {
  if (entry.Kind > ZV_CONNECTION_UDP) return;  // no group to hold it
  auto* group = static_cast<ProcTreeItem*>(process->child(static_cast<int>(entry.Kind)));
  // Both counts rise for each entry, so a process keeps its node while it has any entry.
  ++group->count;
  ++process->count;
  ProcTreeItem* node = nullptr;
  // Connections are matched by ConnectionId within their group; a known id is updated in place, so
  // its node keeps its position and selection.
  for (int c = 0; c < group->childCount() && node == nullptr; ++c) {
    auto* child = static_cast<ProcTreeItem*>(group->child(c));
    if (child->entry.ConnectionId == entry.ConnectionId) node = child;
  }
  if (node == nullptr) {
    node = new ProcTreeItem(kConnectionNode);
    group->addChild(node);
  }
  node->present = true;
  node->entry = entry;
  node->setText(0, ConnectionNodeText(entry));
  node->setIcon(0, Image(ConnectionNodeImage(entry)));
}

void TZVProcessForm::RemoveAbsentNodes() {
  // Walks backwards because deleting an item detaches it from its parent and shifts the indices of
  // the items after it.
  for (int p = ProcTreeView->topLevelItemCount() - 1; p >= 0; --p) {
    auto* process = static_cast<ProcTreeItem*>(ProcTreeView->topLevelItem(p));
    // A process with no entry this refresh is deleted along with its groups and connections.
    if (process->count == 0) {
      delete process;
      continue;
    }
    // Empty protocol groups are kept; only connection nodes not seen this refresh are deleted.
    for (int g = 0; g < process->childCount(); ++g) {
      QTreeWidgetItem* group = process->child(g);
      for (int c = group->childCount() - 1; c >= 0; --c) {
        if (!static_cast<ProcTreeItem*>(group->child(c))->present) delete group->child(c);
      }
    }
  }
}

void TZVProcessForm::QueryMonitoredApplications() {
  for (int p = 0; p < ProcTreeView->topLevelItemCount(); ++p) {
    auto* process = static_cast<ProcTreeItem*>(ProcTreeView->topLevelItem(p));
    bool monitored = false;
    // When the query fails, the node keeps the flag from an earlier refresh.
    if (PsQueryApplicationMonitored(process->ownerText.toStdString(), &monitored) != PS_SUCCESS) continue;
    process->monitored = monitored;
    // Groups carry their process's flag so they are coloured with it.
    for (int g = 0; g < process->childCount(); ++g) static_cast<ProcTreeItem*>(process->child(g))->monitored = monitored;
  }
}

void TZVProcessForm::ProcTreeViewCalcNodeAttributes(QTreeWidgetItem* item) {
  auto* node = static_cast<ProcTreeItem*>(item);
  // Connections use the driver's Monitored value from their entry; processes and groups use the
  // queried flag.
  bool red = node->kind == kConnectionNode ? node->entry.Monitored == 1 : node->monitored;
  // Selected items keep the default colour so the selection highlight stays readable, which is why
  // colours are recomputed whenever the selection changes.
  item->setForeground(0, red && !item->isSelected() ? QBrush(Qt::red) : QBrush());
}

void TZVProcessForm::ColourAllNodes() {
  for (QTreeWidgetItemIterator it(ProcTreeView); *it != nullptr; ++it) ProcTreeViewCalcNodeAttributes(*it);
}

ProcTreeItem* TZVProcessForm::SelectedNode() const {
  QList<QTreeWidgetItem*> selected = ProcTreeView->selectedItems();
  return selected.isEmpty() ? nullptr : static_cast<ProcTreeItem*>(selected.first());
}

TZVProcessForm::Commands TZVProcessForm::CommandsFor(ProcTreeItem* item) const {
  Commands commands;
  // With no selection or a protocol group selected, every command is off and the menu caption
  // stays "Monitor It!".
  if (item == nullptr || item->kind == kProtocolNode) return commands;
  if (item->kind == kProcessNode) {
    bool monitored = false;
    // Properties are offered for any process, monitoring only when its state can be read, with the
    // caption naming what a click would do.
    commands.property = true;
    if (PsQueryApplicationMonitored(item->ownerText.toStdString(), &monitored) == PS_SUCCESS) {
      commands.monitor = true;
      commands.monitorCaption = monitored ? "Disable Monitor" : "Enable Monitor";
    }
    return commands;
  }
  const HOOKPROC_NETWORKCONNECTION& entry = item->entry;
  bool tcp = entry.Kind == ZV_CONNECTION_TCP;
  // A listening TCP endpoint gets no command at all.
  if (tcp && entry.State == ZV_TCP_STATE_LISTENING) return commands;
  commands.monitor = true;
  commands.monitorCaption = entry.Monitored == 1 ? "Disable Monitor" : "Enable Monitor";
  // Only TCP connections can be closed; UDP and IP entries can only be monitored.
  commands.close = tcp;
  return commands;
}

void TZVProcessForm::ApplyCommands(const Commands& commands) {
  MonitorToolButton->setEnabled(commands.monitor);
  // A disabled button falls back to the generic hint.
  MonitorToolButton->setToolTip(commands.monitor ? commands.monitorCaption : QString("Monitor!"));
  CloseToolButton->setEnabled(commands.close);
  MonitorItItem->setEnabled(commands.monitor);
  MonitorItItem->setText(commands.monitorCaption);
  CloseConnectionItem->setEnabled(commands.close);
  Property1->setEnabled(commands.property);
}

void TZVProcessForm::ProcTreeViewChange() {
  ApplyCommands(CommandsFor(SelectedNode()));
  ColourAllNodes();
}

void TZVProcessForm::ProcPopupMenuPopup(const QPoint& position) {
  if (QTreeWidgetItem* item = ProcTreeView->itemAt(position)) ProcTreeView->setCurrentItem(item);  // a right click selects
  // Resets every action to its default before the selection's commands are applied.
  ApplyCommands(Commands{});
  ApplyCommands(CommandsFor(SelectedNode()));
  // The request position is in viewport coordinates, so it is mapped from the viewport to place
  // the menu.
  ProcPopupMenu->popup(ProcTreeView->viewport()->mapToGlobal(position));
}

void TZVProcessForm::MonitorItItemClick() {
  ProcTreeItem* item = SelectedNode();
  // Checked against the node as it is now, since the toolbar button and the menu item both lead
  // here.
  if (item == nullptr || !CommandsFor(item).monitor) return;
  if (item->kind == kProcessNode) {
    bool monitored = false;
    std::string path = item->ownerText.toStdString();
    // The current state is read again and inverted; if it cannot be read, nothing changes.
    if (PsQueryApplicationMonitored(path, &monitored) == PS_SUCCESS) PsMonitorApplication(path, !monitored);
  } else {
    // Toggles from the entry seen at the last refresh; the node's colour follows only when the
    // next refresh brings the updated entry.
    PsMonitorConnection(item->entry.ConnectionId, item->entry.Monitored != 1);
  }
}

void TZVProcessForm::CloseConnectionItemClick() {
  ProcTreeItem* item = SelectedNode();
  // close is true only for TCP connection nodes that are not listening, so entry holds a
  // connection here.
  if (item != nullptr && CommandsFor(item).close) PsCloseConnection(item->entry.ConnectionId);
}

void TZVProcessForm::Property1Click() {
  ProcTreeItem* item = SelectedNode();
  if (item == nullptr || item->kind != kProcessNode) return;
  // Modal dialog for the selected process's application.
  TApplicationPropertiesForm properties(item->ownerText, item->processId, this);
  properties.exec();
}

void TZVProcessForm::ToolButton1Click() {
  TZVChooseAppForm choose(this);
  // The chosen application is monitored or not as the dialog's MonitorEnabled answer says; the
  // tree shows the change at its next refresh.
  if (choose.exec() == QDialog::Accepted) PsMonitorApplication(choose.Application().toStdString(), choose.MonitorEnabled());
}

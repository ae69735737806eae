// The main window as the engine's connection listener: connection packets are queued as
// they arrive and routed on the packet timer, one slice at a time, to one connection
// analyst window per application; and the connection monitor window.
#include <QElapsedTimer>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <algorithm>

#include "app/zelvoran_main_form.h"
#include "engine/connections/connection_control.h"
#include "engine/connections/connection_listeners.h"
#include "engine/connections/connection_packet.h"
#include "monitor/connection_analyst_form.h"
#include "monitor/process_form.h"

namespace {

// A user event type this window posts to itself to open the connection monitor.
constexpr int kOpenConnectionMonitorMessage = QEvent::User + 1124;

// The window in a new child of the area, at the size it asked for as far as the area holds it.
QMdiSubWindow* AddChild(QMdiArea* area, QWidget* window) {
  QSize wanted = window->size();
  QMdiSubWindow* child = area->addSubWindow(window);
  child->setAttribute(Qt::WA_DeleteOnClose);
  QStyle* style = child->style();
  int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child);
  int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, child);
  QSize framed = wanted + QSize(2 * border, title + border);
  child->resize(framed.boundedTo(area->viewport()->size()));
  return child;
}

// Moves a shown child back into the area where the area's placement put part of it outside.
void KeepInside(QMdiArea* area, QMdiSubWindow* child) {
  // Each coordinate is clamped to 0..room-size; x 700 with width 300 in a viewport 800 wide moves
  // to 500, and a child wider than the viewport gets x 0 so its left edge and title stay
  // reachable.
  QSize room = area->viewport()->size();
  int left = std::max(0, std::min(child->x(), room.width() - child->width()));
  int top = std::max(0, std::min(child->y(), room.height() - child->height()));
  child->move(left, top);
}

}  // namespace

void TZelvoranMainForm::StartConnectionListener() {
  // listening_ records whether registration succeeded, so StopConnectionListener unregisters only
  // what was registered.
  listening_ = PsRegisterConnectionListener(&TZelvoranMainForm::OnConnectionPacket, this) == PS_SUCCESS;
  // The monitor is opened through a posted event, which runs from the event loop after this call
  // has returned, not inside it.
  QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(kOpenConnectionMonitorMessage)));
}

void TZelvoranMainForm::StopConnectionListener() {
  if (listening_) PsUnregisterConnectionListener(&TZelvoranMainForm::OnConnectionPacket);
  listening_ = false;
  // The windows outlive this part of the main window: they no longer report to it.
  for (const QPointer<QObject>& window : connectionWindows_) {
    if (window != nullptr) disconnect(window, nullptr, this, nullptr);
  }
  connectionWindows_.clear();
  // Each queued packet holds the reference taken in OnConnectionPacket; it is released here under
  // the lock so nothing left in the queue keeps its packet.
  std::lock_guard<std::mutex> lock(ConnectionQueueLock);
  for (CAPTURE_CONNECTION_PACKET* packet : ConnectionQueue) PsDereferenceConnectionPacket(packet);
  ConnectionQueue.clear();
}

// Only the posted monitor event is handled here; every other custom event goes to QMainWindow.
void TZelvoranMainForm::customEvent(QEvent* event) {
  if (event->type() == kOpenConnectionMonitorMessage) {
    ConnectionItemClick();
    return;
  }
  QMainWindow::customEvent(event);
}

// A single connection monitor window, made on first use and brought forward on later calls.
void TZelvoranMainForm::ConnectionItemClick() {
  if (processWindow_ == nullptr) {
    auto* window = new TZVProcessForm;
    AddChild(mdiArea_, window);
    processWindow_ = window;
  }
  QWidget* frame = processWindow_->parentWidget();
  frame->show();
  mdiArea_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame));
}

// A static callback: userData is the main window passed at registration. The packet is queued and
// referenced under the queue lock, and that reference is held until dispatch or
// StopConnectionListener releases it.
int TZelvoranMainForm::OnConnectionPacket(void* userData, CAPTURE_CONNECTION_PACKET* packet) {
  auto* self = static_cast<TZelvoranMainForm*>(userData);
  std::lock_guard<std::mutex> lock(self->ConnectionQueueLock);
  self->ConnectionQueue.push_back(packet);
  PsReferenceConnectionPacket(packet);
  return 0;
}

size_t TZelvoranMainForm::QueuedConnectionPackets() {
  std::lock_guard<std::mutex> lock(ConnectionQueueLock);
  return ConnectionQueue.size();
}

// Packets are taken one at a time under the lock and dispatched outside it, so the callback can
// keep queueing meanwhile. The elapsed time is checked after each packet, so every call handles at
// least one packet and a slice may run over connectionSliceMs_ by one packet's dispatch.
void TZelvoranMainForm::DispatchQueuedConnectionPackets() {
  QElapsedTimer slice;
  slice.start();
  for (;;) {
    CAPTURE_CONNECTION_PACKET* packet = nullptr;
    {
      std::lock_guard<std::mutex> lock(ConnectionQueueLock);
      if (ConnectionQueue.empty()) return;
      packet = ConnectionQueue.front();
      ConnectionQueue.pop_front();
    }
    DispatchConnectionPacket(packet);
    PsDereferenceConnectionPacket(packet);
    if (slice.elapsed() >= connectionSliceMs_) return;
  }
}

void TZelvoranMainForm::RefreshConnectionDrops() {
  std::vector<TZVConnectionAnalystForm*> windows = ConnectionWindows();
  // With no connection windows the engine is not asked; a failed query leaves the shown counts as
  // they were.
  if (windows.empty()) return;
  DWORD kernelDropped = 0;
  DWORD driverDropped = 0;
  if (PsGetConnectionPacketsLost(&kernelDropped, &driverDropped) != PS_SUCCESS) return;
  for (TZVConnectionAnalystForm* window : windows) window->ShowConnectionDrops(kernelDropped, driverDropped);
}

// Packets are routed by application path, compared without case; the first packet of an unknown
// path makes its window, placed inside the area, whose destruction removes it from
// connectionWindows_.
void TZelvoranMainForm::DispatchConnectionPacket(CAPTURE_CONNECTION_PACKET* packet) {
  QString path = QString::fromUtf8(ConnectionApplicationPath(packet));
  TZVConnectionAnalystForm* target = nullptr;
  for (TZVConnectionAnalystForm* window : ConnectionWindows()) {
    if (window->ApplicationPath().compare(path, Qt::CaseInsensitive) == 0) {
      target = window;
      break;
    }
  }
  if (target == nullptr) {
    target = new TZVConnectionAnalystForm(path);
    connect(target, &QObject::destroyed, this, &TZelvoranMainForm::RemoveConnectionWindow);
    QMdiSubWindow* child = AddChild(mdiArea_, target);
    child->show();
    KeepInside(mdiArea_, child);
    connectionWindows_.push_back(target);
  }
  target->AddConnectionPacket(packet);
}

void TZelvoranMainForm::RemoveConnectionWindow(QObject* window) {
  // Entries whose window is already gone are dropped along with the destroyed one.
  std::erase_if(connectionWindows_,
                [window](const QPointer<QObject>& kept) { return kept == nullptr || kept.data() == window; });
}

// Skips entries whose window is gone or is not a connection analyst window.
std::vector<TZVConnectionAnalystForm*> TZelvoranMainForm::ConnectionWindows() const {
  std::vector<TZVConnectionAnalystForm*> windows;
  for (const QPointer<QObject>& kept : connectionWindows_) {
    if (auto* window = qobject_cast<TZVConnectionAnalystForm*>(kept.data())) windows.push_back(window);
  }
  return windows;
}

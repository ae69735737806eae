/*
 * Implements the window-test helpers: a message hook that records instead of showing, timers that
 * poll every 10 ms for the active modal widget with a given object name, a file-dialog answer
 * built on that poll, and an event pump. The polls can answer a dialog because its exec() runs a
 * nested event loop, and that loop keeps firing the timers while the test is blocked inside
 * exec().
 */
#include "tests/gui_support/gui_test_helpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QTimer>

namespace zv::test {

MessageRecorder::MessageRecorder(bool answer) {
  // The hook captures `this`, so the recorder must outlive every engine message sent while it is
  // installed; the destructor clears the hook so no message reaches a destroyed recorder.
  SetMessageHook([this, answer](MessageKind kind, const std::string& caption, const std::string& text) {
    messages_.push_back({kind, caption, text});
    return answer;
  });
}

MessageRecorder::~MessageRecorder() { SetMessageHook(nullptr); }

bool MessageRecorder::Contains(const std::string& caption, const std::string& text) const {
  for (const RecordedMessage& message : messages_) {
    if (message.caption == caption && message.text == text) return true;
  }
  return false;
}

void OnNextModalDialog(const QString& objectName, std::function<void(QWidget* dialog)> action) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, objectName, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->objectName() != objectName || !modal->isVisible()) return;
    // Stopping before `action` runs keeps a later tick from answering the same dialog twice, for
    // example while `action` itself spins an event loop; deleteLater is used because the timer is
    // still emitting this signal.
    poll->stop();
    poll->deleteLater();
    action(modal);
  });
  poll->start();
}

EveryModalDialog::EveryModalDialog(const QString& objectName, std::function<void(QWidget* dialog)> action)
    : poll_(new QTimer) {
  poll_->setInterval(10);
  QObject::connect(poll_, &QTimer::timeout, [objectName, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->objectName() != objectName || !modal->isVisible()) return;
    // This poll is never stopped, so renaming is what makes later ticks skip a dialog that stays
    // open after `action`, while a new dialog with the original name is still answered.
    modal->setObjectName(objectName + " (answered)");  // answered once, however long it takes to close
    action(modal);
  });
  poll_->start();
}

EveryModalDialog::~EveryModalDialog() { delete poll_; }

void AnswerNextFileDialog(const QString& objectName, const QString& path, int filterIndex) {
  OnNextModalDialog(objectName, [path, filterIndex](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    // An empty path rejects, so the dialog's exec() returns as if the user cancelled and no file
    // is chosen.
    if (path.isEmpty()) {
      dialog->reject();
      return;
    }
    if (filterIndex >= 0) dialog->selectNameFilter(dialog->nameFilters().at(filterIndex));
    dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept");
  });
}

void ProcessEvents(int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  do {
    // Deferred deletions are sent on each round, so objects passed to deleteLater, such as
    // finished poll timers, are gone before the caller checks; with the default 0 ms the do-while
    // still runs one round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (!deadline.hasExpired());
}

}  // namespace zv::test

// Helpers for window tests: messages recorded instead of shown, file dialogs answered as
// a user would, and controls found by their object names.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/status.h"

class QTimer;

namespace zv::test {

struct RecordedMessage {
  MessageKind kind;
  std::string caption;
  std::string text;
};

// While it lives, the engine's messages are recorded instead of shown; questions are
// answered with `answer`.
class MessageRecorder {
 public:
  explicit MessageRecorder(bool answer = true);
  ~MessageRecorder();
  const std::vector<RecordedMessage>& Messages() const { return messages_; }
  bool Contains(const std::string& caption, const std::string& text) const;

 private:
  std::vector<RecordedMessage> messages_;
};

// Runs `action` on the next modal dialog with that object name once it is shown (from
// inside its own event loop), then lets the dialog's exec() return.
void OnNextModalDialog(const QString& objectName, std::function<void(QWidget* dialog)> action);
// While it lives, runs `action` on every modal dialog with that object name that is shown
// (as OnNextModalDialog does for one).
class EveryModalDialog {
 public:
  EveryModalDialog(const QString& objectName, std::function<void(QWidget* dialog)> action);
  ~EveryModalDialog();
  EveryModalDialog(const EveryModalDialog&) = delete;
  EveryModalDialog& operator=(const EveryModalDialog&) = delete;

 private:
  QTimer* poll_;
};
// Answers the next file dialog of that object name: selects `path` (and the name filter of
// that index, when not negative) and accepts; an empty path cancels.
void AnswerNextFileDialog(const QString& objectName, const QString& path, int filterIndex = -1);

// The child of that object name and type; fails the current test when missing.
template <typename T>
T* Find(QObject* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  if (child == nullptr) ADD_FAILURE() << "no control named " << name;
  return child;
}

// Lets queued events, timers due now and deferred deletions run.
void ProcessEvents(int milliseconds = 0);

}  // namespace zv::test

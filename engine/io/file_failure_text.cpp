/*
 * Puts a file path and strerror's text for an errno value under a message. The value comes either
 * from the caller or from the platform's record of the last failed write, and the text can be
 * shown in an error box.
 */
#include "engine/io/file_failure_text.h"

#include <cstring>

#include "engine/core/status.h"
#include "platform/file_replacement.h"

std::string WithFileFailureReason(const std::string& message, const std::string& path, int error) {
  // An error of 0 means no reason is known, so the message passes unchanged.
  if (error == 0) return message;
  return message + "\n\n" + path + ": " + std::strerror(error);
}

std::string WithLastWriteFailure(const std::string& message, const std::string& path) {
  return WithFileFailureReason(message, path, zv::platform::LastWriteError());
}

void ShowWriteFailure(const std::string& message, const std::string& path) {
  ShowMessage(MessageKind::Error, "ERROR", WithLastWriteFailure(message, path));
}

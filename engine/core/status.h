// Status texts and the reporting of errors to whichever front end runs the engine.
#pragma once

#include <functional>
#include <string>

#include "sdk/zvsdk.h"

// Text of a status code; never fails ("Unknown error!" for codes without a text).
const char* PsGetErrorText(DWORD code);
// Shows the text of a status code with the caption "ERROR" through the message hook.
void PsShowError(DWORD code);

enum class MessageKind { Error, Warning, Information, Question };

// Shows a message; for Question the result says whether the user chose OK.
// The GUI installs a hook showing a message box; zvcli one that writes to stderr.
using MessageHook = std::function<bool(MessageKind kind, const std::string& caption,
                                       const std::string& text)>;
void SetMessageHook(MessageHook hook);
bool ShowMessage(MessageKind kind, const std::string& caption, const std::string& text);

// The capture driver for the commands that capture: opened after the engine, with
// failures reported on stderr.
#pragma once

#include <string>

// PS_SUCCESS when the engine (with its decoders) is up and the driver open; otherwise the status,
// already reported.
int StartEngineWithDriver();

// True (after saying so on stderr, with how to grant it) when this process lacks the
// right to capture on the live interfaces. `context` follows "no right to capture".
bool ReportMissingCaptureRight(const std::string& context);

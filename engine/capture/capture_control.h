// Starting and stopping capture: opening the selected adapters and running the capture
// thread over them, then stopping the thread and closing the adapters.
#pragma once

#include <vector>

#include "engine/capture/adapter_info.h"

// PS_NOT_INITIALIZED when the engine is not ready or the driver closed; PS_CAPTURE_RUNNING
// when adapters are open already; PS_NO_ADAPTER_SELECTED without selected adapters;
// PS_FAILURE when none opens. Otherwise PS_SUCCESS: the adapters that did not open are in
// `failures` (emptied first), the others are captured.
int PsStartCapture(std::vector<ZV_ADAPTER_INFO>& failures);
// PS_NOT_INITIALIZED when not ready or the driver closed; PS_SUCCESS when nothing is open;
// PS_FAILURE without a capture thread; PS_TIMEOUT when the thread has not stopped within 30
// seconds (everything stays as it is). Otherwise the adapters are closed and PS_SUCCESS.
int PsStopCapture();
// PS_NOT_INITIALIZED when not ready or the driver closed; PS_CAPTURE_RUNNING while adapters
// are open; else PS_SUCCESS.
int PsIsCapturing();

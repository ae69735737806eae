// Starting and stopping capture: opening the selected adapters and running the capture
// thread over them, then stopping the thread and closing the adapters.
#pragma once

#include <vector>

#include "engine/capture/adapter_info.h"

// 3 when the engine is not ready or the driver closed; 8 when adapters are open already;
// 10 without selected adapters; 1 when none opens. Otherwise 0: the adapters that did not
// open are in `failures` (emptied first), the others are captured.
int PsStartCapture(std::vector<ZV_ADAPTER_INFO>& failures);
// 3 when not ready or the driver closed; 0 when nothing is open; 1 without a capture
// thread; 12 when the thread has not stopped within 30 seconds (everything stays as it
// is). Otherwise the adapters are closed and 0.
int PsStopCapture();
// 3 when not ready or the driver closed; 8 while adapters are open; else 0.
int PsIsCapturing();

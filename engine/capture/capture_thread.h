// The capture thread: keeps a read pending on every open adapter (by waiting on each
// adapter device's descriptor), turns each frame read into a packet and delivers it.
#pragma once

#include <vector>

#include "engine/packets/adapter_block.h"

// Runs until the stop descriptor becomes readable or waiting fails. An adapter whose
// device has gone is no longer waited on, and its ReadsEnded flag is set.
void CaptureThreadProc(std::vector<ZV_ADAPTER_OPEN_BLOCK*> adapters, int stopDescriptor);

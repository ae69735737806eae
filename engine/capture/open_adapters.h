// The adapters opened for capture, in opening order. Changed only on the main thread
// while no capture thread runs; the engine holds one reference to each block.
#pragma once

#include <vector>

#include "engine/packets/adapter_block.h"

std::vector<ZV_ADAPTER_OPEN_BLOCK*>& OpenAdapters();

// Frames lost during a capture, so that no loss goes unreported: by the kernel (its
// capture buffer was full), by the network interface, and by the engine itself (no memory
// for a packet record).
#pragma once

#include <cstdint>

struct CaptureDropCounts {
  uint64_t kernel = 0;
  uint64_t interface = 0;
  uint64_t engine = 0;
  uint64_t Total() const { return kernel + interface + engine; }
};

// The sums over the adapters open for capture, counted since each was opened. Main thread,
// while the capture runs (stopping it closes the adapters and their counts).
CaptureDropCounts OpenAdapterDropCounts();

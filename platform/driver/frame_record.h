// Filling a read buffer with what one frame read delivers: the 24-byte capture header
// followed by the frame bytes.
#pragma once

#include <cstdint>

#include "platform/driver/driver_interface.h"

namespace zv::driver {

// Frame bytes that fit behind the header in a buffer of bufferSize bytes.
constexpr uint32_t FrameRoom(uint32_t bufferSize) {
  return bufferSize > sizeof(ZV_CAPTURE_HEADER) ? bufferSize - static_cast<uint32_t>(sizeof(ZV_CAPTURE_HEADER)) : 0;
}

struct FrameFacts {
  uint64_t fileTime;     // time of capture, 100 ns units since 1601 (UTC)
  uint32_t wireLength;   // length of the frame as it was on the wire
  uint32_t medium;
};

// Writes the header and as much of the frame as fits; returns the bytes written
// (0 when not even the header fits). The header's first capture word holds the length on
// the wire, the second is 0.
uint32_t WriteFrameRecord(uint8_t* buffer, uint32_t bufferSize, const FrameFacts& facts, const uint8_t* frame,
                          uint32_t frameLength);

}  // namespace zv::driver

/*
 * Writes one read record into the caller's buffer: a capture header built from the frame facts,
 * then as many frame bytes as FrameRoom allows, so a frame that does not fit is cut short rather
 * than refused.
 */
#include "platform/driver/frame_record.h"

#include <algorithm>
#include <cstring>

namespace zv::driver {

uint32_t WriteFrameRecord(uint8_t* buffer, uint32_t bufferSize, const FrameFacts& facts, const uint8_t* frame,
                          uint32_t frameLength) {
  if (bufferSize < sizeof(ZV_CAPTURE_HEADER)) return 0;
  // For example, a 100-byte buffer leaves 100 minus the header size for the frame; a longer frame
  // is cut to that, while CaptureWord1 still records its full wire length.
  uint32_t captured = std::min(frameLength, FrameRoom(bufferSize));
  ZV_CAPTURE_HEADER header{};
  header.TimeStamp.dwLowDateTime = static_cast<DWORD>(facts.fileTime);
  header.TimeStamp.dwHighDateTime = static_cast<DWORD>(facts.fileTime >> 32);
  header.CaptureWord1 = facts.wireLength;
  header.CaptureWord2 = 0;
  header.MediumType = facts.medium;
  header.CapturedLength = captured;
  std::memcpy(buffer, &header, sizeof header);
  if (captured != 0) std::memcpy(buffer + sizeof header, frame, captured);
  return static_cast<uint32_t>(sizeof header) + captured;
}

}  // namespace zv::driver

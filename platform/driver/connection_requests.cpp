// Connection requests to the main device: the table, owner paths, closing, and switching
// monitoring on and off, answered from the backend's connection tracker.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/driver/connection_tracker.h"
#include "platform/driver/device_requests.h"
#include "platform/driver/driver_reports.h"

namespace zv::driver {

namespace {

// Copies the DWORD at byte `at` of the input, using memcpy because the bytes may be unaligned. For
// example, an inLength of 8 allows `at` 0 or 4, while `at` 5 fails with InvalidParameter.
bool ReadDword(const RequestBuffers& buffers, size_t at, uint32_t* value) {
  if (buffers.in == nullptr || buffers.inLength < at + sizeof *value) {
    return Fail(DriverError::InvalidParameter, "the input is too short");
  }
  std::memcpy(value, buffers.in + at, sizeof *value);
  return true;
}

// The NUL-terminated path of the input from `at` on; false without its NUL.
bool ReadPath(const RequestBuffers& buffers, size_t at, std::string* path) {
  // At least one byte must follow `at`, or there is no room even for the NUL.
  if (buffers.in == nullptr || buffers.inLength <= at) return Fail(DriverError::InvalidParameter, "no path");
  const auto* begin = reinterpret_cast<const char*>(buffers.in + at);
  // strnlen stops at the end of the input, so an unterminated path is never read past it. For
  // example, with inLength 8, `at` 4 and the bytes a, b, NUL, x, the length is 2.
  size_t length = strnlen(begin, buffers.inLength - at);
  if (length == buffers.inLength - at) return Fail(DriverError::InvalidParameter, "the path has no terminating NUL");
  path->assign(begin, length);
  return true;
}

// Clamps a 64-bit counter to the reply's 32-bit field, so 5,000,000,000 becomes 4,294,967,295
// instead of wrapping.
uint32_t Saturated32(uint64_t count) { return count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count); }

bool Answer(const RequestBuffers& buffers, const void* data, size_t size) {
  // When the output is missing or shorter than the reply, this fails with InsufficientBuffer and
  // writes nothing; bytesReturned is set only on success.
  if (buffers.out == nullptr || buffers.outLength < size) {
    return Fail(DriverError::InsufficientBuffer, "the output area is too small");
  }
  std::memcpy(buffers.out, data, size);
  *buffers.bytesReturned = static_cast<uint32_t>(size);
  return true;
}

bool AnswerTableSize(ConnectionTracker& tracker, const RequestBuffers& buffers) {
  ZV_CONNECTION_TABLE_SIZE size{static_cast<DWORD>(tracker.TableForSize().size()), 0, 0};
  return Answer(buffers, &size, sizeof size);
}

// A byte count, then as many whole entries as the output area holds.
bool AnswerTable(ConnectionTracker& tracker, const RequestBuffers& buffers) {
  if (buffers.out == nullptr || buffers.outLength < sizeof(DWORD)) {
    return Fail(DriverError::InsufficientBuffer, "the output area is too small");
  }
  std::vector<HOOKPROC_NETWORKCONNECTION> table = tracker.TableForRead();
  // The first four bytes hold the byte count, and the rest takes whole 172-byte entries. For
  // example, an outLength of 348 gives room 2, so a table of 5 is answered with count 2, bytes 344
  // and bytesReturned 348. An outLength of 100 gives room 0 and answers only a zero count.
  size_t room = (buffers.outLength - sizeof(DWORD)) / sizeof(HOOKPROC_NETWORKCONNECTION);
  size_t count = table.size() < room ? table.size() : room;
  DWORD bytes = static_cast<DWORD>(count * sizeof(HOOKPROC_NETWORKCONNECTION));
  std::memcpy(buffers.out, &bytes, sizeof bytes);
  if (count != 0) std::memcpy(buffers.out + sizeof bytes, table.data(), bytes);
  *buffers.bytesReturned = static_cast<uint32_t>(sizeof bytes + bytes);
  return true;
}

bool AnswerOwnerPath(ConnectionTracker& tracker, const RequestBuffers& buffers) {
  uint32_t id = 0;
  if (!ReadDword(buffers, 0, &id)) return false;
  std::string path;
  // A failed lookup or an empty path still counts as success, with no answer bytes written.
  if (!tracker.OwnerPath(id, &path) || path.empty()) return true;  // no bytes: no path
  std::vector<uint8_t> area = PathArea(path);
  // Only the bytes up to and including the area's first NUL are answered, so the reply length
  // follows the path rather than the size of the area.
  size_t length = strnlen(reinterpret_cast<const char*>(area.data()), area.size()) + 1;
  return Answer(buffers, area.data(), length);
}

bool AnswerClose(ConnectionTracker& tracker, const RequestBuffers& buffers) {
  uint32_t id = 0;
  if (!ReadDword(buffers, 0, &id)) return false;
  // A tracker that refuses becomes a NoSuchDevice failure; `||` calls Fail only when Close returns
  // false.
  return tracker.Close(id) || Fail(DriverError::NoSuchDevice, "no such connection to close");
}

bool AnswerMonitorConnection(ConnectionTracker& tracker, const RequestBuffers& buffers) {
  uint32_t id = 0;
  uint32_t on = 0;
  if (!ReadDword(buffers, 0, &id) || !ReadDword(buffers, 4, &on)) return false;
  // Only the lowest byte of the second DWORD decides: 0x100 means off and 0x101 means on.
  return tracker.MonitorConnection(id, (on & 0xFF) != 0) || Fail(DriverError::NoSuchDevice, "no such connection");
}

bool AnswerMonitorApplication(ConnectionTracker& tracker, const RequestBuffers& buffers) {
  uint32_t on = 0;
  std::string path;
  // The on/off DWORD comes first and the NUL-terminated path starts at byte 4; here any non-zero
  // DWORD means on.
  if (!ReadDword(buffers, 0, &on) || !ReadPath(buffers, sizeof on, &path)) return false;
  return tracker.MonitorApplication(path, on != 0) || Fail(DriverError::Failed, "the application cannot be monitored");
}

bool AnswerApplicationMonitored(ConnectionTracker& tracker, const RequestBuffers& buffers) {
  std::string path;
  if (!ReadPath(buffers, 0, &path)) return false;
  DWORD monitored = tracker.ApplicationMonitored(path) ? 1 : 0;
  return Answer(buffers, &monitored, sizeof monitored);
}

bool AnswerPacketsLost(ConnectionTracker& tracker, const RequestBuffers& buffers) {
  // Kernel losses come from the backend's capture, and queue losses come from the tracker's packet
  // queue.
  ConnectionLossReply lost{Saturated32(tracker.CaptureDropped()), Saturated32(tracker.Packets().Dropped())};
  return Answer(buffers, &lost, sizeof lost);
}

}  // namespace

bool IsConnectionRequest(uint32_t code) {
  // Connection codes run from 0x80002400 to 0x8000241c in steps of four, so the low two bits must
  // be zero. For example, 0x80002402 lies in the range but is rejected.
  return code >= kRequestConnectionTableSize && code <= kRequestConnectionPacketsLost && (code & 3) == 0;
}

bool AnswerConnectionRequest(ConnectionTracker& tracker, uint32_t code, const RequestBuffers& buffers) {
  switch (code) {
    case kRequestConnectionTableSize: return AnswerTableSize(tracker, buffers);
    case kRequestConnectionTable: return AnswerTable(tracker, buffers);
    case kRequestConnectionOwnerPath: return AnswerOwnerPath(tracker, buffers);
    case kRequestCloseConnection: return AnswerClose(tracker, buffers);
    case kRequestMonitorApplication: return AnswerMonitorApplication(tracker, buffers);
    case kRequestApplicationMonitored: return AnswerApplicationMonitored(tracker, buffers);
    case kRequestMonitorConnection: return AnswerMonitorConnection(tracker, buffers);
    case kRequestConnectionPacketsLost: return AnswerPacketsLost(tracker, buffers);
    default: return Fail(DriverError::InvalidParameter, "the main device does not take this request");
  }
}

}  // namespace zv::driver

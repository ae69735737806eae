/*
 * Reads the driver's connection table and tidies its TCP entries for display. ReadTableSize asks
 * the driver for the entry count and two further values. A second request returns a DWORD byte
 * count followed by packed entries, and only whole entries are copied out. Callers pass null
 * entries first to learn the count, then pass a buffer of that many entries. PsTidyConnections
 * then works in place on the copied array.
 */
#include "engine/connections/connection_table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "engine/capture/driver_connection.h"
#include "platform/driver/driver_requests.h"

namespace {

// Entries are copied as raw bytes, so the table answer is read as a run of records of exactly this
// size.
constexpr size_t kEntrySize = sizeof(HOOKPROC_NETWORKCONNECTION);

// Succeeds only when the request succeeds and fills the whole size record; a short answer counts
// as failure.
bool ReadTableSize(ZV_CONNECTION_TABLE_SIZE* size) {
  DWORD returned = 0;
  return PsDriverRequest(DriverHandle(), zv::driver::kRequestConnectionTableSize, nullptr, 0, size, sizeof *size,
                         &returned) &&
         returned >= sizeof *size;
}

// An entry whose remote address and port are both zero is a bare local endpoint.
bool HasRemoteSide(const HOOKPROC_NETWORKCONNECTION& entry) {
  return entry.RemoteAddress != 0 || entry.RemotePort != 0;
}

}  // namespace

int PsGetConnections(HOOKPROC_NETWORKCONNECTION* entries, DWORD* count, DWORD* value1, DWORD* value2) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  if (count == nullptr) return PS_INVALID_PARAMETER;
  ZV_CONNECTION_TABLE_SIZE size{};
  if (!ReadTableSize(&size)) return PS_FAILURE;
  if (value1 != nullptr) *value1 = size.Value1;
  if (value2 != nullptr) *value2 = size.Value2;
  // With null entries only the count is reported, so no table request is made.
  if (entries == nullptr) {
    *count = size.EntryCount;
    return PS_SUCCESS;
  }
  // The buffer is zero-filled, so an answer that writes nothing leaves the byte-count prefix at 0
  // and ends in PS_FAILURE.
  std::vector<BYTE> area(static_cast<size_t>(*count) * kEntrySize + 8, 0);
  DWORD returned = 0;
  // The request's own result is not checked; the prefix and the returned length decide the
  // outcome.
  PsDriverRequest(DriverHandle(), zv::driver::kRequestConnectionTable, nullptr, 0, area.data(),
                  static_cast<DWORD>(area.size()), &returned);
  DWORD bytes = 0;
  std::memcpy(&bytes, area.data(), sizeof bytes);
  if (bytes == 0 || returned < sizeof bytes) return PS_FAILURE;
  // Takes the smaller of the stated byte count and the bytes actually returned after the prefix,
  // in whole entries. For example, a stated 100 bytes with 4 + 76 returned uses 76 bytes.
  size_t answered = std::min<size_t>(bytes, returned - sizeof bytes) / kEntrySize;
  // Never more than the caller's room; *count is left as it was.
  size_t copied = std::min<size_t>(answered, *count);
  if (copied != 0) std::memcpy(entries, area.data() + sizeof bytes, copied * kEntrySize);
  return PS_SUCCESS;
}

// The first TCP entry seen for each nonzero endpoint key becomes its representative, and later
// entries with that key are compared against it in array order.
int PsTidyConnections(HOOKPROC_NETWORKCONNECTION* entries, DWORD count) {
  std::map<DWORD, DWORD> representatives;  // endpoint key -> index of its entry
  for (DWORD index = 0; index < count; ++index) {
    HOOKPROC_NETWORKCONNECTION& entry = entries[index];
    if (entry.Kind != ZV_CONNECTION_TCP || entry.EndpointKey == 0) continue;
    auto [found, added] = representatives.emplace(entry.EndpointKey, index);
    if (added) continue;
    HOOKPROC_NETWORKCONNECTION& representative = entries[found->second];
    // If the representative is connected or past LISTENING, a later bare entry in a state below
    // SYN_SENT is marked LISTENING and becomes the representative.
    if (HasRemoteSide(representative) || representative.State > ZV_TCP_STATE_LISTENING) {
      if (!HasRemoteSide(entry) && entry.State < ZV_TCP_STATE_SYN_SENT) {
        entry.State = ZV_TCP_STATE_LISTENING;
        found->second = index;
      }
    } else {
      // Otherwise the representative is bare and at most LISTENING, so it is marked LISTENING. A
      // later bare CLOSED duplicate is then hidden.
      representative.State = ZV_TCP_STATE_LISTENING;
      if (!HasRemoteSide(entry) && entry.State == ZV_TCP_STATE_CLOSED) entry.State = ZV_CONNECTION_HIDDEN;
    }
  }
  return PS_SUCCESS;
}

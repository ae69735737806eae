/*
 * Keeps connection packets in a mutex-guarded FIFO and turns them into chained records on read.
 * Push appends a packet unless the waiting payload bytes would pass kMaximumWaiting, then sets the
 * event. Read packs records from the front into the caller's buffer, linking each to the next by
 * offset, and resets the event once the queue is empty. Each record is the packet head, the padded
 * path area, then the payload.
 */
#include "platform/driver/connection_packet_queue.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zv::driver {

namespace {

// The longest prefix of at most limit bytes that ends on a UTF-8 character boundary. (The
// decoder interface has the same rule for its text fields; the driver sits below it.)
size_t CutLength(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text.size();
  // Steps back from the limit over continuation bytes (10xxxxxx) so that a multi-byte character is
  // dropped whole; text[limit] exists because size > limit here.
  size_t length = limit;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

size_t PathAreaLength(const std::string& path) {
  size_t withNul = CutLength(path, kOwnerPathAreaLength - 1) + 1;
  // Rounds up to a multiple of 4: a 5-byte path plus its NUL is 6 bytes, stored in 8.
  return (withNul + 3) & ~size_t{3};
}

size_t HeadAndPath(const ConnectionPacket& packet) {
  return sizeof(ZV_CONNECTION_PACKET_HEAD) + PathAreaLength(packet.applicationPath);
}

// Writes one record at offset; the payload is cut to payloadLength bytes.
void WriteRecord(uint8_t* at, const ConnectionPacket& packet, size_t payloadLength) {
  std::vector<uint8_t> path = PathArea(packet.applicationPath);
  ZV_CONNECTION_PACKET_HEAD head{};
  head.Capture.TimeStamp.dwLowDateTime = static_cast<DWORD>(packet.fileTime);
  head.Capture.TimeStamp.dwHighDateTime = static_cast<DWORD>(packet.fileTime >> 32);
  // CaptureWord1 carries the full payload length, while CapturedLength counts the path area plus
  // the payload bytes actually written, so a reader can tell that a payload was cut.
  head.Capture.CaptureWord1 = static_cast<DWORD>(packet.payload.size());
  head.Capture.MediumType = packet.medium;
  head.Capture.CapturedLength = static_cast<DWORD>(path.size() + payloadLength);
  head.Connection.LocalAddress = packet.localAddress;
  head.Connection.RemoteAddress = packet.remoteAddress;
  head.Connection.LocalPort = packet.localPort;
  head.Connection.RemotePort = packet.remotePort;
  head.Connection.ProcessId = packet.processId;
  head.Connection.Direction = packet.direction;
  head.Connection.ConnectionId = packet.connectionId;
  head.Connection.PathLength = static_cast<DWORD>(path.size());
  std::memcpy(at, &head, sizeof head);
  std::memcpy(at + sizeof head, path.data(), path.size());
  if (payloadLength != 0) std::memcpy(at + sizeof head + path.size(), packet.payload.data(), payloadLength);
}

void SetNextOffset(uint8_t* record, uint32_t next) {
  // Patches NextRecordOffset inside the earlier record's connection part; the last record keeps
  // the zero from its value-initialised head.
  std::memcpy(record + offsetof(ZV_CONNECTION_PACKET_HEAD, Connection) + offsetof(ZV_CONNECTION_RECORD, NextRecordOffset),
              &next, sizeof next);
}

}  // namespace

std::vector<uint8_t> PathArea(const std::string& path) {
  std::vector<uint8_t> area(PathAreaLength(path), 0);
  std::memcpy(area.data(), path.data(), CutLength(path, kOwnerPathAreaLength - 1));
  return area;
}

size_t ConnectionRecordSize(const ConnectionPacket& packet) { return HeadAndPath(packet) + packet.payload.size(); }

void ConnectionPacketQueue::Push(ConnectionPacket packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The limit counts payload bytes only, not whole record sizes; a dropped packet is counted and
  // the event is left as it was.
  if (waitingBytes_ + packet.payload.size() > kMaximumWaiting) {
    ++dropped_;
    return;
  }
  waitingBytes_ += packet.payload.size();
  waiting_.push_back(std::move(packet));
  ready_.Set();
}

ReadResult ConnectionPacketQueue::Read(uint8_t* buffer, uint32_t size, uint32_t* bytesRead) {
  *bytesRead = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  if (waiting_.empty()) {
    // Reset here clears a readable state left over from packets already taken.
    ready_.Reset();
    return ReadResult::NoFrame;
  }
  size_t used = 0;
  uint8_t* previous = nullptr;
  while (!waiting_.empty()) {
    const ConnectionPacket& packet = waiting_.front();
    size_t record = ConnectionRecordSize(packet);
    size_t payload = packet.payload.size();
    if (used + record > size) {
      // Once one record is in the buffer, a packet that does not fit waits for the next read; only
      // the first record of a read may be cut.
      if (used != 0) break;
      if (HeadAndPath(packet) > size) {  // not even its path fits: it can never be read
        ++dropped_;
        waitingBytes_ -= packet.payload.size();
        waiting_.pop_front();
        // The unreadable packet is dropped and the loop goes on, so the next packet may become the
        // first record.
        continue;
      }
      // Example: with size 1000, head plus path 200 and a payload of 5000, 800 payload bytes are
      // kept and the record fills exactly 1000 bytes.
      payload = size - HeadAndPath(packet);  // alone and too long: cut
      record = size;
    }
    // The offset stored is the new record's position from the start of the buffer.
    if (previous != nullptr) SetNextOffset(previous, static_cast<uint32_t>(used));
    WriteRecord(buffer + used, packet, payload);
    previous = buffer + used;
    used += record;
    waitingBytes_ -= packet.payload.size();
    waiting_.pop_front();
  }
  if (waiting_.empty()) ready_.Reset();
  *bytesRead = static_cast<uint32_t>(used);
  // Failed when every waiting packet was dropped as unreadable, leaving nothing written.
  return used != 0 ? ReadResult::Frame : ReadResult::Failed;
}

uint64_t ConnectionPacketQueue::Dropped() {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

void ConnectionPacketQueue::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Clears the waiting packets but keeps the dropped count.
  waiting_.clear();
  waitingBytes_ = 0;
  ready_.Reset();
}

}  // namespace zv::driver

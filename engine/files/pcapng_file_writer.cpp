/*
 * Writes packets as a pcapng file in this machine's byte order. Open writes the section header;
 * each Add maps the packet's medium to a link type, writes an interface description block the
 * first time an adapter and link type pair appears, then writes one enhanced packet block. Packets
 * with no link type, or longer than the snapshot length, are counted in the report and not
 * written. WriteBlock frames every body and latches failed_ after the first failed write, so later
 * Adds and Finish report PS_FAILURE. Finish commits the atomic file, or abandons it and leaves the
 * target as it was.
 */
#include "engine/files/pcapng_file_writer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/file_time.h"
#include "engine/files/save_with_writer.h"
#include "engine/packets/adapter_block.h"
#include "platform/driver/link_type_medium.h"
#include "platform/time_utils.h"

namespace {

constexpr uint32_t kSectionHeaderBlock = 0x0A0D0D0A;
constexpr uint32_t kInterfaceDescriptionBlock = 1;
constexpr uint32_t kEnhancedPacketBlock = 6;
constexpr uint32_t kByteOrderMagic = 0x1A2B3C4D;
constexpr uint16_t kMajorVersion = 1;
constexpr uint16_t kMinorVersion = 0;
// All ones in the section length field marks the section's length as not given.
constexpr uint64_t kUnknownSectionLength = ~uint64_t{0};
constexpr uint16_t kOptionEnd = 0;
constexpr uint16_t kOptionName = 2;
constexpr uint16_t kOptionDescription = 3;
constexpr uint16_t kOptionTimestampResolution = 9;
constexpr uint8_t kNanoseconds = 9;  // 10^-9 s
constexpr uint32_t kSnapshotLength = 262144;  // the largest libpcap accepts for most link types
constexpr uint64_t kHundredNanoseconds = 100;

// Grown and copied rather than inserted: g++ 12 at -O3 reports a false overflow for an
// insert into a vector it knows to be empty.
void Append(std::vector<unsigned char>& bytes, const void* data, size_t size) {
  // AppendOption's end option passes a null value with size 0, and memcpy with a null pointer is
  // undefined even for zero bytes.
  if (size == 0) return;
  const size_t end = bytes.size();
  bytes.resize(end + size);
  std::memcpy(bytes.data() + end, data, size);
}

template <typename Value>
void AppendValue(std::vector<unsigned char>& bytes, Value value) {
  // Written in host byte order, the same order as the byte-order magic, so a reader can tell which
  // order the whole section uses.
  Append(bytes, &value, sizeof value);
}

// Rounds the size up to a multiple of four and zero-fills the new bytes: 13 becomes 16, and 16
// stays 16.
void PadToFour(std::vector<unsigned char>& bytes) { bytes.resize((bytes.size() + 3) & ~size_t{3}, 0); }

// One option: code, length, value, padding. Values longer than an option can hold are cut.
void AppendOption(std::vector<unsigned char>& bytes, uint16_t code, const void* value, size_t length) {
  // The value is cut to 0xFFFC bytes, so a 70000-byte description keeps only its first 65532
  // bytes.
  const uint16_t held = static_cast<uint16_t>(std::min<size_t>(length, 0xFFFC));
  AppendValue(bytes, code);
  AppendValue(bytes, held);
  Append(bytes, value, held);
  PadToFour(bytes);
}

void AppendTextOption(std::vector<unsigned char>& bytes, uint16_t code, const std::string& text) {
  // Empty text writes no option at all, not an option of length 0.
  if (!text.empty()) AppendOption(bytes, code, text.data(), text.size());
}

// Nanoseconds since 1970; times before 1970 are written as 1970.
uint64_t NanosecondsSince1970(const FILETIME& time) {
  const uint64_t value = FileTimeValue(time);
  // FILETIME counts 100 ns units from 1601. A value 10,000,000 units past the epoch gives
  // 1,000,000,000 ns; values at or before the epoch give 0.
  return value > zv::platform::kFileTimeUnixEpoch ? (value - zv::platform::kFileTimeUnixEpoch) * kHundredNanoseconds
                                                  : 0;
}

}  // namespace

void PcapngFileWriter::WriteBlock(uint32_t type, const std::vector<unsigned char>& body) {
  // The 12 bytes are the type, the leading length and the trailing length. Every caller pads its
  // body to four bytes, so the total is a multiple of four.
  const uint32_t length = static_cast<uint32_t>(body.size() + 12);
  // Once failed_ is set, the short-circuit skips every later write, so a block cut off by a
  // failure is never followed by more bytes.
  failed_ = failed_ || !file_.Write(&type, sizeof type) || !file_.Write(&length, sizeof length) ||
            !file_.Write(body.data(), body.size()) || !file_.Write(&length, sizeof length);
}

int PcapngFileWriter::Open(const std::string& path, WriteMode mode) {
  if (!file_.Open(path, mode)) return PS_CANNOT_CREATE_FILE;
  std::vector<unsigned char> body;
  AppendValue(body, kByteOrderMagic);
  AppendValue(body, kMajorVersion);
  AppendValue(body, kMinorVersion);
  AppendValue(body, kUnknownSectionLength);
  // A failed write here does not change Open's result; it sets failed_, which Add and Finish then
  // report.
  WriteBlock(kSectionHeaderBlock, body);
  return PS_SUCCESS;
}

uint32_t PcapngFileWriter::InterfaceOf(const Interface& interface) {
  // Interfaces are matched by adapter pointer and link type, so one adapter seen with two link
  // types gets two interfaces. An interface's number is its position in interfaces_, which follows
  // the order the blocks were written.
  auto known = std::find(interfaces_.begin(), interfaces_.end(), interface);
  if (known != interfaces_.end()) return static_cast<uint32_t>(known - interfaces_.begin());
  const ZV_ADAPTER_OPEN_BLOCK* adapter = interface.adapter;
  std::vector<unsigned char> body;
  AppendValue(body, static_cast<uint16_t>(interface.linkType));
  // Reserved field after the 16-bit link type.
  AppendValue(body, uint16_t{0});
  AppendValue(body, kSnapshotLength);
  if (adapter != nullptr) {
    AppendTextOption(body, kOptionName, adapter->DeviceName);
    AppendTextOption(body, kOptionDescription, adapter->Description);
  }
  // The one-byte resolution value is padded, so this option takes 8 bytes.
  AppendOption(body, kOptionTimestampResolution, &kNanoseconds, sizeof kNanoseconds);
  // End-of-options marker: code 0, length 0.
  AppendOption(body, kOptionEnd, nullptr, 0);
  WriteBlock(kInterfaceDescriptionBlock, body);
  // Recorded even when WriteBlock failed; failed_ stops all later output anyway.
  interfaces_.push_back(interface);
  return static_cast<uint32_t>(interfaces_.size() - 1);
}

int PcapngFileWriter::Add(const ZV_CATPURE_DATA_PACKET* packet) {
  if (failed_) return PS_FAILURE;
  DWORD linkType = 0;
  if (!LinkTypeOfMedium(packet->Header.MediumType, &linkType)) {
    ++report_.skippedNoLinkType;
    // Leaving a packet out still returns PS_SUCCESS, so SaveWithWriter goes on to the next packet.
    return PS_SUCCESS;
  }
  const DWORD length = packet->Header.CapturedLength;
  if (length > kSnapshotLength) {
    ++report_.skippedTooLong;
    return PS_SUCCESS;
  }
  // Called before the packet block is built, so an interface's description block always comes
  // before its first packet.
  const uint32_t interface = InterfaceOf(Interface{packet->Adapter, linkType});
  const uint64_t stamp = NanosecondsSince1970(packet->Header.TimeStamp);
  // The reused buffer keeps its capacity from one packet to the next.
  std::vector<unsigned char>& body = packetBody_;
  body.clear();
  AppendValue(body, interface);
  // The timestamp is split into its high and low 32 bits, in nanoseconds to match if_tsresol. A
  // stamp of 0x100000005 is written as high 1, low 5.
  AppendValue(body, static_cast<uint32_t>(stamp >> 32));
  AppendValue(body, static_cast<uint32_t>(stamp));
  AppendValue(body, static_cast<uint32_t>(length));
  // The captured length is written as both the captured length and the original length.
  AppendValue(body, static_cast<uint32_t>(length));
  Append(body, packet->Frame, length);
  PadToFour(body);
  WriteBlock(kEnhancedPacketBlock, body);
  // A packet is counted as written only if its whole block was written.
  if (!failed_) ++report_.written;
  return failed_ ? PS_FAILURE : PS_SUCCESS;
}

int PcapngFileWriter::Finish() {
  // Commit runs only when no write has failed. Setting failed_ makes any later Add return
  // PS_FAILURE.
  const bool written = !failed_ && file_.Commit();
  if (!written) file_.Abandon();
  failed_ = !written;
  return written ? PS_SUCCESS : PS_FAILURE;
}

int SavePcapngFile(const std::string& path, const PacketList& packets, PcapWriteReport* report) {
  return SaveWithWriter<PcapngFileWriter>(path, packets, report);
}

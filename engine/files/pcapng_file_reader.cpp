/*
 * Parses pcapng files block by block from a buffered file and turns packet blocks into packets.
 * Open requires a leading section header block. Next then loops over blocks: each section header
 * starts a new section, each interface description appends an Interface, and the first packet a
 * packet block yields is returned. Every section header sets swapped_, which drives Word16 and
 * Word32 for that section. sectionBase_ marks where the current section's interfaces begin in
 * interfaces_, so interface numbers in packet blocks count from the section while adapters are
 * keyed by position in the whole file. An error sets stoppedEarly, and that ends the loop for
 * good.
 */
#include "engine/files/pcapng_file_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/time_utils.h"

namespace {

constexpr uint32_t kSectionHeaderBlock = 0x0A0D0D0A;
constexpr uint32_t kInterfaceDescriptionBlock = 1;
constexpr uint32_t kObsoletePacketBlock = 2;
constexpr uint32_t kSimplePacketBlock = 3;
constexpr uint32_t kEnhancedPacketBlock = 6;
constexpr uint32_t kByteOrderMagic = 0x1A2B3C4D;
constexpr uint32_t kSwappedByteOrderMagic = 0x4D3C2B1A;
constexpr uint16_t kSupportedMajorVersion = 1;
constexpr uint32_t kBlockFraming = 12;  // type, length, trailing length
// No honest block is larger (libpcap refuses larger ones too); the limit keeps a forged
// length from sizing an allocation.
constexpr uint32_t kLargestBlock = 16 * 1024 * 1024;
constexpr size_t kSectionFixedPart = 16;    // byte-order magic, versions, section length
constexpr size_t kInterfaceFixedPart = 8;   // link type, reserved, snapshot length
constexpr size_t kEnhancedFixedPart = 20;   // interface, timestamp, captured and original length
constexpr size_t kObsoleteFixedPart = 20;   // interface, drops, timestamp, captured and original length
constexpr size_t kSimpleFixedPart = 4;      // original length
constexpr uint16_t kOptionEnd = 0;
constexpr uint16_t kOptionName = 2;
constexpr uint16_t kOptionDescription = 3;
constexpr uint16_t kOptionTimestampResolution = 9;
constexpr uint16_t kOptionTimestampOffset = 14;
constexpr unsigned kLargestDecimalExponent = 19;  // 10^19 still fits 64 bits
constexpr unsigned kLargestBinaryExponent = 63;

std::string TextOption(const unsigned char* value, size_t length) {
  // strnlen stops at the first NUL within the option, so padding or a terminator is not included
  // in the text.
  return std::string(reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), length));
}

// Units per second of an if_tsresol value; 0 when it names no usable resolution.
uint64_t UnitsPerSecond(uint8_t resolution) {
  // The high bit chooses a power of two, and the low seven bits give the exponent. A value of 6
  // gives 10^6 (microseconds); 0x89 gives 2^9 = 512.
  const unsigned exponent = resolution & 0x7F;
  if (resolution & 0x80) return exponent <= kLargestBinaryExponent ? uint64_t{1} << exponent : 0;
  if (exponent > kLargestDecimalExponent) return 0;
  uint64_t units = 1;
  for (unsigned i = 0; i < exponent; ++i) units *= 10;
  return units;
}

// Option values are padded to 32 bits: a length of 5 takes 8 bytes, and 8 stays 8.
size_t PaddedLength(size_t length) { return (length + 3) & ~size_t{3}; }

// Whole seconds of a stamp plus the interface's offset, saturated: both come from the file.
int64_t OffsetSeconds(uint64_t seconds, int64_t offset) {
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
  // Seconds above the int64 maximum are clamped to that maximum before the offset is added.
  const int64_t whole = seconds > static_cast<uint64_t>(kLargest) ? kLargest : static_cast<int64_t>(seconds);
  int64_t sum = 0;
  // On overflow the sum saturates toward the offset's sign: a huge negative offset gives the
  // minimum, and a positive one gives the maximum.
  if (__builtin_add_overflow(whole, offset, &sum)) return offset < 0 ? std::numeric_limits<int64_t>::min() : kLargest;
  return sum;
}

}  // namespace

uint32_t PcapngFileReader::Word32(const unsigned char* at) const {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  // swapped_ belongs to the current section, so these reads are only right once that section's
  // header has been read.
  return swapped_ ? __builtin_bswap32(value) : value;
}

uint16_t PcapngFileReader::Word16(const unsigned char* at) const {
  uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return swapped_ ? static_cast<uint16_t>(value << 8 | value >> 8) : value;
}

ZV_CATPURE_DATA_PACKET* PcapngFileReader::StopEarly(const std::string& reason) {
  report_.stoppedEarly = true;
  report_.stopReason = reason;
  return nullptr;
}

int PcapngFileReader::Open(const std::string& path) {
  if (file_.Open(path) != BufferedFileReader::OpenResult::Opened) return PS_CANNOT_OPEN_DATA_FILE;
  adapters_.SetFileName(FileNameOf(path));
  if (ReadBlock(&block_) != BlockRead::Read || block_.type != kSectionHeaderBlock) {
    report_.stopReason = "not a pcapng file: it does not start with a section header block";
    return PS_FAILURE;
  }
  if (!StartSection(block_.body)) {
    report_.stopReason = "a pcapng section header of an unsupported version";
    return PS_FAILURE;
  }
  return PS_SUCCESS;
}

// Reads one whole block. A section header block decides the byte order of what follows,
// so its length is read in the order its byte-order magic gives.
PcapngFileReader::BlockRead PcapngFileReader::ReadBlock(Block* block) {
  // End is reported only at the exact end of the file. A partial block further on is Broken.
  if (file_.Remaining() == 0) return BlockRead::End;
  unsigned char framing[12];
  // The first 8 bytes are the type and the length. The length cannot be decoded yet, because a
  // section header may change the byte order.
  if (!file_.Read(framing, 8)) return BlockRead::Broken;
  uint32_t type;
  std::memcpy(&type, framing, sizeof type);
  // The section header's type bytes read the same in either order, so it is recognized before
  // swapped_ is known. Its magic is read first to set the order for the length.
  if (type == kSectionHeaderBlock) {
    uint32_t magic = 0;
    if (!file_.Read(&magic, sizeof magic)) return BlockRead::Broken;
    if (magic == kByteOrderMagic) swapped_ = false;
    else if (magic == kSwappedByteOrderMagic) swapped_ = true;
    else return BlockRead::Broken;
    // The magic is kept here so it can be copied back to the start of the body, where StartSection
    // expects the version after it.
    std::memcpy(framing + 8, &magic, sizeof magic);
  } else if (swapped_) {
    type = __builtin_bswap32(type);
  }
  const uint32_t length = Word32(framing + 4);
  // A section header has already consumed 12 bytes (type, length, magic); other blocks have
  // consumed 8.
  const uint64_t alreadyRead = type == kSectionHeaderBlock ? 12 : 8;
  // A length below 12 is refused first, so length - alreadyRead cannot wrap. A 28-byte ordinary
  // block needs 20 more bytes in the file and gets a 16-byte body.
  if (length < kBlockFraming || length % 4 != 0 || length > kLargestBlock ||
      length - alreadyRead > file_.Remaining()) {
    return BlockRead::Broken;
  }
  block->type = type;
  block->body.resize(length - kBlockFraming);
  size_t bodyStart = 0;
  if (type == kSectionHeaderBlock) {
    // A section header's body must at least hold the magic that was already read.
    if (block->body.size() < 4) return BlockRead::Broken;
    std::memcpy(block->body.data(), framing + 8, 4);
    bodyStart = 4;
  }
  uint32_t trailing = 0;
  if (!file_.Read(block->body.data() + bodyStart, block->body.size() - bodyStart) ||
      !file_.Read(&trailing, sizeof trailing)) {
    return BlockRead::Broken;
  }
  // The trailing copy of the length must match the leading one, or the block counts as Broken.
  return (swapped_ ? __builtin_bswap32(trailing) : trailing) == length ? BlockRead::Read : BlockRead::Broken;
}

bool PcapngFileReader::StartSection(const std::vector<unsigned char>& body) {
  // The major version sits right after the 4-byte magic and is read in the byte order just set.
  if (body.size() < kSectionFixedPart || Word16(&body[4]) != kSupportedMajorVersion) return false;
  // Interfaces of the new section count from 0 again, starting at the current end of the file-wide
  // list.
  sectionBase_ = interfaces_.size();
  return true;
}

void PcapngFileReader::AddInterface(const std::vector<unsigned char>& body) {
  Interface& interface = interfaces_.emplace_back();
  // The fields set below are left at their defaults in this case.
  if (body.size() < kInterfaceFixedPart) return;  // kept, so later interfaces keep their numbers
  interface.linkType = Word16(&body[0]);
  interface.snapLength = Word32(&body[4]);
  for (size_t at = kInterfaceFixedPart; at + 4 <= body.size();) {
    const uint16_t code = Word16(&body[at]);
    const uint16_t length = Word16(&body[at + 2]);
    // An option whose stated length runs past the body stops the parsing. The loop condition at +
    // 4 <= size keeps this subtraction from wrapping.
    if (code == kOptionEnd || length > body.size() - at - 4) break;
    const unsigned char* value = body.data() + at + 4;
    if (code == kOptionName) interface.name = TextOption(value, length);
    if (code == kOptionDescription) interface.description = TextOption(value, length);
    if (code == kOptionTimestampResolution && length >= 1) {
      // An unusable resolution leaves unitsPerSecond as it was.
      if (uint64_t units = UnitsPerSecond(value[0]); units != 0) interface.unitsPerSecond = units;
    }
    if (code == kOptionTimestampOffset && length >= 8) {
      uint64_t offset = uint64_t{Word32(value + (swapped_ ? 0 : 4))} << 32 | Word32(value + (swapped_ ? 4 : 0));
      // Values above the int64 maximum become negative offsets, which move stamps back.
      interface.offsetSeconds = static_cast<int64_t>(offset);
    }
    at += 4 + PaddedLength(length);
  }
}

ZV_CATPURE_DATA_PACKET* PcapngFileReader::Packet(uint32_t sectionInterface, uint64_t stamp,
                                                 const unsigned char* data, size_t length) {
  const size_t number = sectionBase_ + sectionInterface;
  // This compares the section-relative number with the count in the current section. An unknown
  // number is counted and gives null, so Next moves on to the next block.
  if (sectionInterface >= interfaces_.size() - sectionBase_) {
    ++report_.skippedUnknownInterface;
    return nullptr;
  }
  const Interface& interface = interfaces_[number];
  const uint64_t units = interface.unitsPerSecond;
  // With units 1000000 and stamp 1700000000123456, the seconds are 1700000000 and the remainder is
  // 123456, which gives 123456000 nanoseconds below.
  const int64_t seconds = OffsetSeconds(stamp / units, interface.offsetSeconds);
  // The remainder can approach 10^19, and times 10^9 that would overflow 64 bits, so the product
  // is taken in 128 bits.
  const auto nanoseconds = static_cast<uint32_t>(static_cast<unsigned __int128>(stamp % units) * 1000000000u / units);
  // Adapters are keyed by position in the whole file, so interface 0 of two different sections
  // gets two separate adapters.
  ZV_ADAPTER_OPEN_BLOCK* adapter = adapters_.Get(number, interface.name, interface.description);
  const uint64_t fileTime = zv::platform::FileTimeFromUnix(seconds, nanoseconds);
  ZV_CATPURE_DATA_PACKET* packet = MakeLinkPacket(packet_, adapter, interface.linkType, data, length, fileTime);
  return packet != nullptr ? packet : StopEarly("out of memory");
}

ZV_CATPURE_DATA_PACKET* PcapngFileReader::PacketOf(const Block& block) {
  const std::vector<unsigned char>& body = block.body;
  if (block.type == kEnhancedPacketBlock || block.type == kObsoletePacketBlock) {
    const size_t fixed = block.type == kEnhancedPacketBlock ? kEnhancedFixedPart : kObsoleteFixedPart;
    if (body.size() < fixed) return StopEarly("a packet block is too short for its own header");
    const bool enhanced = block.type == kEnhancedPacketBlock;
    // The obsolete block stores a 16-bit interface number, followed by a 16-bit drops count.
    const uint32_t interface = enhanced ? Word32(&body[0]) : Word16(&body[0]);
    // The stamp is stored as its high word followed by its low word.
    const uint64_t stamp = uint64_t{Word32(&body[4])} << 32 | Word32(&body[8]);
    const uint32_t captured = Word32(&body[12]);
    // Options and padding may follow the packet, so only an overrun of the remaining body is
    // refused.
    if (captured > body.size() - fixed) return StopEarly("a packet is longer than the block that holds it");
    return Packet(interface, stamp, body.data() + fixed, captured);
  }
  if (block.type == kSimplePacketBlock) {
    if (body.size() < kSimpleFixedPart) return StopEarly("a packet block is too short for its own header");
    // A simple packet block stores only the original length, so the captured length is cut to the
    // bytes actually present.
    size_t captured = std::min<size_t>(Word32(&body[0]), body.size() - kSimpleFixedPart);
    const bool known = interfaces_.size() > sectionBase_;
    const uint32_t snapLength = known ? interfaces_[sectionBase_].snapLength : 0;
    // A snapshot length of 0 means there is no limit.
    if (snapLength != 0) captured = std::min<size_t>(captured, snapLength);
    // Simple blocks carry no interface and no stamp, so they use the section's first interface and
    // a zero stamp. They are counted as skipped when the section has no interface.
    return Packet(0, 0, body.data() + kSimpleFixedPart, captured);
  }
  // Any other block type yields no packet, and Next reads on.
  return nullptr;
}

ZV_CATPURE_DATA_PACKET* PcapngFileReader::Next() {
  // Once stoppedEarly is set, including by out of memory in Packet, every later call returns null
  // without reading.
  while (!report_.stoppedEarly) {
    switch (ReadBlock(&block_)) {
      case BlockRead::End:
        return nullptr;
      case BlockRead::Broken:
        // The position given is where reading stopped inside the broken block.
        return StopEarly("the pcapng block structure is broken at byte " + std::to_string(file_.Position()));
      case BlockRead::Read:
        break;
    }
    if (block_.type == kSectionHeaderBlock) {
      if (!StartSection(block_.body)) return StopEarly("a section of an unsupported pcapng version");
    } else if (block_.type == kInterfaceDescriptionBlock) {
      AddInterface(block_.body);
    } else if (ZV_CATPURE_DATA_PACKET* packet = PacketOf(block_)) {
      return packet;
    }
  }
  return nullptr;
}

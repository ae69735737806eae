/*
 * Walks a pcapng file's blocks to find the file-wide interface number of each packet block in
 * turn, and collects each interface's name and description options. A section header sets the byte
 * order (swapped_) and the section's first interface number (sectionBase_). Interface description
 * blocks add entries. Enhanced, obsolete and simple packet blocks yield their section-local
 * interface number plus that base. Any other block is skipped. Any read, length or seek failure
 * sets lost_, after which every call returns kLost. Open must succeed before NextPacketInterface
 * is called.
 */
#include "engine/files/pcapng_interfaces.h"

#include <cstring>

namespace {

constexpr uint32_t kSectionHeaderBlock = 0x0A0D0D0A;
constexpr uint32_t kInterfaceDescriptionBlock = 1;
constexpr uint32_t kObsoletePacketBlock = 2;
constexpr uint32_t kSimplePacketBlock = 3;
constexpr uint32_t kEnhancedPacketBlock = 6;
constexpr uint32_t kByteOrderMagic = 0x1A2B3C4D;
constexpr uint32_t kSwappedByteOrderMagic = 0x4D3C2B1A;
constexpr uint64_t kBlockFraming = 12;  // type, length, trailing length
constexpr uint64_t kInterfaceFixedPart = 8;  // link type, reserved, snapshot length
// Option areas larger than 16 MiB are not read into memory.
constexpr uint64_t kLargestParsedInterfaceBlock = 1 << 24;
constexpr uint16_t kOptionEnd = 0;
constexpr uint16_t kOptionName = 2;
constexpr uint16_t kOptionDescription = 3;

uint16_t Swap16(uint16_t value) { return static_cast<uint16_t>(value << 8 | value >> 8); }

std::string TextOption(const unsigned char* value, size_t length) {
  // strnlen stops at the first NUL within the length, so "eth0" followed by four zero bytes gives
  // "eth0". With no NUL, all length bytes are kept.
  return std::string(reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), length));
}

}  // namespace

bool PcapngInterfaceWalker::Open(const std::string& path) {
  return file_.Open(path) == BufferedFileReader::OpenResult::Opened;
}

long PcapngInterfaceWalker::Lost() {
  // Latches the failure: the while loop in NextPacketInterface never runs again.
  lost_ = true;
  return kLost;
}

bool PcapngInterfaceWalker::ReadWord32(uint32_t* value) {
  if (!file_.Read(value, sizeof *value)) return false;
  if (swapped_) *value = __builtin_bswap32(*value);
  return true;
}

long PcapngInterfaceWalker::NextPacketInterface() {
  while (!lost_) {
    uint32_t type = 0;
    uint32_t length = 0;
    uint64_t blockStart = file_.Position();
    // A failed read here also happens at a clean end of file, so the end of the file is reported
    // as kLost too.
    if (!file_.Read(&type, sizeof type)) return Lost();
    // The section header's type reads the same in both byte orders, so it is checked before
    // swapping, before the new section's byte order is known.
    if (type == kSectionHeaderBlock) {
      // The length is read raw, because only the magic that follows tells how to swap it.
      if (!file_.Read(&length, sizeof length) || !ReadSectionHeader(length)) return Lost();
      continue;
    }
    if (swapped_) type = __builtin_bswap32(type);
    // The type and length (8 bytes) are already read, so the rest of the block must fit in what
    // remains: a length of 32 needs 24 bytes left. Refusing lengths under 12 first keeps length -
    // 8 from wrapping.
    if (!ReadWord32(&length) || length < kBlockFraming || length - 8 > file_.Remaining()) return Lost();
    // Seeking to an end measured from the block start skips the rest of the block, however much of
    // its body was read.
    uint64_t blockEnd = blockStart + length;
    uint64_t body = length - kBlockFraming;
    long interface = kLost;
    uint32_t identifier = 0;
    if (type == kInterfaceDescriptionBlock) {
      if (!ReadInterfaceDescription(body)) return Lost();
    } else if (type == kEnhancedPacketBlock) {
      // An enhanced packet block's body starts with a 32-bit interface ID.
      if (body < 4 || !ReadWord32(&identifier)) return Lost();
      interface = static_cast<long>(identifier);
    } else if (type == kObsoletePacketBlock) {
      uint16_t shortIdentifier = 0;
      // The obsolete packet block holds a 16-bit interface ID instead.
      if (body < 2 || !file_.Read(&shortIdentifier, sizeof shortIdentifier)) return Lost();
      interface = swapped_ ? Swap16(shortIdentifier) : shortIdentifier;
    } else if (type == kSimplePacketBlock) {
      // A simple packet block has no interface ID; it always belongs to the section's interface 0.
      interface = 0;
    }
    if (!file_.Seek(blockEnd)) return Lost();
    // Interface description blocks and unknown blocks leave interface at kLost, so the loop moves
    // on to the next block.
    if (interface != kLost) return static_cast<long>(sectionBase_) + interface;
  }
  return kLost;
}

// After the block type: the length as written, then the byte-order magic decides the
// section's byte order.
bool PcapngInterfaceWalker::ReadSectionHeader(uint64_t rawLength) {
  // Steps back over the type and length that were already read.
  uint64_t blockStart = file_.Position() - 8;
  uint32_t magic = 0;
  if (!file_.Read(&magic, sizeof magic)) return false;
  if (magic == kByteOrderMagic) swapped_ = false;
  else if (magic == kSwappedByteOrderMagic) swapped_ = true;
  else return false;
  uint32_t length = swapped_ ? __builtin_bswap32(static_cast<uint32_t>(rawLength)) : static_cast<uint32_t>(rawLength);
  // The smallest section header is 16 bytes: the block framing plus the magic.
  if (length < kBlockFraming + 4) return false;
  // Numbering in the new section continues after earlier sections: with two interfaces before it,
  // the new section's interface 0 becomes 2.
  sectionBase_ = interfaces_.size();
  return file_.Seek(blockStart + length);
}

bool PcapngInterfaceWalker::ReadInterfaceDescription(uint64_t bodyLength) {
  // The entry is added before any check, so an interface whose options are not read still takes
  // its number, and later numbers stay in step.
  interfaces_.emplace_back();
  // Link type, reserved field and snapshot length are not needed here and are skipped.
  if (bodyLength < kInterfaceFixedPart || !file_.Skip(kInterfaceFixedPart)) return false;
  uint64_t optionsLength = bodyLength - kInterfaceFixedPart;
  // Returns with the file in the middle of the block; NextPacketInterface then seeks to the
  // block's end.
  if (optionsLength > kLargestParsedInterfaceBlock) return true;  // too large to be honest; names unknown
  std::vector<unsigned char> options(optionsLength);
  if (!file_.Read(options.data(), options.size())) return false;
  PcapngInterface& interface = interfaces_.back();
  // The loop runs only while a whole four-byte option header fits.
  for (size_t at = 0; at + 4 <= options.size();) {
    uint16_t code;
    uint16_t length;
    std::memcpy(&code, &options[at], 2);
    std::memcpy(&length, &options[at + 2], 2);
    if (swapped_) {
      code = Swap16(code);
      length = Swap16(length);
    }
    // The end option, or a length running past the option area, ends the parse and keeps the names
    // read so far.
    if (code == kOptionEnd || length > options.size() - at - 4) break;
    const unsigned char* value = &options[at + 4];
    if (code == kOptionName) interface.name = TextOption(value, length);
    if (code == kOptionDescription) interface.description = TextOption(value, length);
    // Values are padded to four bytes: a length of 5 moves on by 4 + 8 = 12.
    at += 4 + ((static_cast<size_t>(length) + 3) & ~size_t{3});
  }
  return true;
}

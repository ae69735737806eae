// The nodes of the IP header's options.
#include "decoders/tcpipdecode/ip.h"
#include "decoders/tcpipdecode/option_walk.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

namespace {

// Walker offsets are relative to the options, so this value is added to place an option within the
// layer.
constexpr DWORD kOptionsStart = 20;  // byte of the layer where the options begin
// The type and length bytes, three 2-byte fields and a 3-byte code.
constexpr DWORD kSecurityLength = 11;

const char* const kOptionClassNames[4] = {"control", "reserved for future use", "debugging and measurement",
                                          "reserved for future use"};

struct IpOptionEntry {
  BYTE number;
  const char* name;  // as in "Option - %s" and "Number: %s"
};

// Numbers 5, 6 and every number above 9 are absent, so they are named "Unknown".
const IpOptionEntry kIpOptionNames[] = {
    {0, "End of Option List"},
    {1, "Nop"},
    {2, "Security"},
    {3, "Loose Source and Record Route"},
    {4, "Internet Timestamp"},
    {7, "Record Route"},
    {8, "Stream Id"},
    {9, "Strict Source and Record Route"},
};

const char* IpOptionName(BYTE number) {
  for (const IpOptionEntry& entry : kIpOptionNames) {
    if (entry.number == number) return entry.name;
  }
  return "Unknown";
}

// An exact match on the 16-bit level read from option bytes 2 and 3. Any other value falls to the
// default.
const char* SecurityLevelName(WORD level) {
  switch (level) {
    case 0x0000: return "Unclassified";
    case 0xF135: return "Confidential";
    case 0x789A: return "EFTO";
    case 0xBC4D: return "MMMM";
    case 0x5E26: return "PROG";
    case 0xAF13: return "Restricted";
    case 0xD788: return "Secret";
    case 0x6BC5: return "Top Secret";
    default: return "Reserved for future use";
  }
}

// Extents of an option's bytes and bits, relative to the layer.
struct OptionPlace {
  DWORD start;  // byte of the layer where the option begins
  // For example, an option at byte 3 of the options has start 23, so Bytes(2, 2) covers layer
  // bytes 25 and 26.
  FieldExtent Bytes(DWORD offset, DWORD count) const { return decoder::Bytes(start + offset, count); }
  FieldExtent Bits(DWORD firstBit, DWORD count) const { return decoder::Bits(start, firstBit, count); }
};

void DescribeSecurity(const FrameView& option, OptionPlace place, FieldTree& tree, FieldNode* node) {
  WORD level = option.U16(2);
  tree.Add(node, place.Bytes(2, 2), "Security ", "Security: 0x%04X(%s)", level, SecurityLevelName(level));
  tree.Add(node, place.Bytes(4, 2), "Compartments  ", "Compartments: 0x%04X", option.U16(4));
  tree.Add(node, place.Bytes(6, 2), "Handling Restrictions", "Handling Restrictions: 0x%04X", option.U16(6));
  tree.Add(node, place.Bytes(8, 2), "Transmission Control Code", "Transmission Control Code: %02X %02X %02X",
           option.U8(8), option.U8(9), option.U8(10));
}

void DescribeOwnFields(const OptionSpan& span, const FrameView& option, OptionPlace place, FieldTree& tree,
                       FieldNode* node) {
  switch (span.kind) {
    case 2:
      // Both the declared length and the bytes in view must reach 11 before the fixed offsets up
      // to 10 are read.
      if (span.length >= kSecurityLength && option.Has(kSecurityLength)) DescribeSecurity(option, place, tree, node);
      break;
    case 3:
    case 4:
    case 7:
    case 9:
      // Route and timestamp options get one opaque node for everything after the type and length
      // bytes.
      tree.Add(node, place.Bytes(2, option.Length() - 2), "Data", "Option Data");
      break;
    case 8:
      if (option.Has(4)) {
        WORD stream = option.U16(2);
        tree.Add(node, place.Bytes(2, 2), "Stream ID", "Stream ID = %u(0x%04X)", stream, stream);
      }
      break;
    default: break;
  }
}

void DescribeOption(const OptionSpan& span, const FrameView& options, FieldTree& tree, FieldNode* top) {
  // The option's place in the layer: the options start at 20, plus the option's offset within
  // them.
  OptionPlace place{kOptionsStart + span.offset};
  const char* name = IpOptionName(span.kind);
  FieldNode* node = tree.Add(top, place.Bytes(0, span.available), "Option", "Option - %s", name);
  // End of Option List and Nop are single type bytes and get no subnodes.
  if (span.kind == 0 || span.kind == 1) return;
  BYTE type = span.typeByte;
  tree.Add(node, place.Bits(7, 1), "Copied", "Copied: %s:%s", BitString(type, 7, 7, 8).c_str(),
           (type & 0x80) != 0 ? "copied" : "no copied");
  tree.Add(node, place.Bits(5, 2), "Class", "Class: %s:%s", BitString(type, 5, 6, 8).c_str(),
           kOptionClassNames[(type >> 5) & 3]);
  tree.Add(node, place.Bits(0, 5), "Number", "Number: %s", name);
  if (span.hasLength) tree.Add(node, place.Bytes(1, 1), "Length", "Length: %u", span.length);
  // An option the walker marked malformed stops after its type and length nodes.
  if (!span.malformed) DescribeOwnFields(span, span.Bytes(options), place, tree, node);
}

}  // namespace

void DescribeIpOptions(const FrameView& options, FieldTree& tree, FieldNode* top) {
  // The kind is the low five bits of the type byte; for example, 0x83 gives 3. Every span becomes
  // one node under top.
  WalkOptions(
      options, [](BYTE type) { return static_cast<BYTE>(type & 0x1F); },
      [&](const OptionSpan& span) { DescribeOption(span, options, tree, top); });
}

}  // namespace zv::tcpipdecode

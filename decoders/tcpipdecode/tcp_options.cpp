// The nodes of the TCP header's options.
#include "decoders/tcpipdecode/option_walk.h"
#include "decoders/tcpipdecode/tcp.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

namespace {

// Option offsets from the walk count from the start of the options view, so this shifts each one
// into the TCP layer. An option at offset 4 of the options starts at byte 24.
constexpr DWORD kOptionsStart = 20;  // byte of the layer where the options begin

// Documents named in the nodes' secondary text.
constexpr const char* kSackReference = "RFC 2018: TCP Selective Acknowledgment Options";
constexpr const char* kAlternateChecksumReference = "RFC 1146: TCP Alternate Checksum Options";
constexpr const char* kMd5Reference = "RFC 2385: Protection of BGP Sessions via the TCP MD5 Signature Option";
// Attached to the node of any option whose kind has no entry in the table below.
constexpr const char* kOptionKindsReference = "IANA registry: TCP Option Kind Numbers";

// Selects which own fields DescribeOwnFields adds below an option's Number and Length nodes; None
// adds nothing beyond them.
enum class OwnFields {
  None,
  MaximumSegmentSize,
  WindowScale,
  LengthOnly,  // "<name>: %d(0x%08X)" with the data length
  Timestamps,
  PartialOrderProfile,
  ConnectionCount,
  AlternateChecksum,
};

struct TcpOptionKind {
  BYTE kind;
  const char* name;        // as in "Option: %s" and "Number: %s"
  OwnFields fields;
  const char* fieldName;   // the own field's name, for the fields that have one
  const char* fieldLabel;  // the own field's text before the value
  const char* reference;   // of the own field, or empty
};

// FindKind searches this table linearly by kind, so kinds it lacks, such as 16 to 18, are shown as
// Unknown. Only the LengthOnly and AlternateChecksum cases use an entry's reference.
const TcpOptionKind kTcpOptionKinds[] = {
    {0, "End of Option List", OwnFields::None, "", "", nullptr},
    {1, "Nop", OwnFields::None, "", "", nullptr},
    {2, "Maximum Segment Size", OwnFields::MaximumSegmentSize, "Maximum Segment Size", "", nullptr},
    {3, "Window Scale Option (WSopt)", OwnFields::WindowScale, "SHIFT.CNT", "", nullptr},
    {4, "Sack-Permitted Option", OwnFields::None, "", "", nullptr},
    {5, "Sack Option Format", OwnFields::LengthOnly, "Sack Option Format", "Sack Option Format Data", kSackReference},
    {6, "Echo", OwnFields::LengthOnly, "Echo", "Echo Data", nullptr},
    {7, "Echo Reply Option", OwnFields::LengthOnly, "Echo Reply", "Echo Reply", nullptr},
    {8, "Timestamps Option (TSopt)", OwnFields::Timestamps, "", "", nullptr},
    {9, "Partial Order Connection Permitted", OwnFields::None, "", "", nullptr},
    {10, "POC service profile Option", OwnFields::PartialOrderProfile, "", "", nullptr},
    {11, "Connection Count", OwnFields::ConnectionCount, "Connection Count", "", nullptr},
    {12, "Connection Count(New)", OwnFields::ConnectionCount, "Connection Count", "", nullptr},
    {13, "Connection Count(Echo)", OwnFields::ConnectionCount, "Connection Count", "", nullptr},
    {14, "Alternate Checksum Option", OwnFields::AlternateChecksum, "Checksum", "", kAlternateChecksumReference},
    {15, "Alternate Checksum Data Option", OwnFields::LengthOnly, "Alternate Checksum Data",
     "Alternate Checksum Data", nullptr},
    {19, "MD5 Signature Option", OwnFields::LengthOnly, "MD5 Signature Data", "MD5 Signature Data", kMd5Reference},
};

// Returns the first entry with that kind, or nullptr when the table has none.
const TcpOptionKind* FindKind(BYTE kind) {
  for (const TcpOptionKind& entry : kTcpOptionKinds) {
    if (entry.kind == kind) return &entry;
  }
  return nullptr;
}

// The algorithm byte of option 14; values above 3 give "Unknown".
const char* AlternateChecksumName(BYTE algorithm) {
  switch (algorithm) {
    case 0: return "TCP checksum";
    case 1: return "8-bit  Fletcher's algorithm";
    case 2: return "16-bit Fletcher's algorithm";
    case 3: return "Redundant Checksum Avoidance";
    default: return "Unknown";
  }
}

// Does nothing when the node was not added or the table entry gives nullptr, so such entries set
// no reference.
void SetReference(FieldNode* node, const char* reference) {
  if (node != nullptr && reference != nullptr) node->Reference = reference;
}

// The option's own fields, read only from the option's captured bytes.
void DescribeOwnFields(const TcpOptionKind& kind, const FrameView& option, DWORD start, FieldTree& tree,
                       FieldNode* node) {
  // The option view begins at the kind byte, so the data follows the kind and length bytes.
  // dataLength counts the captured data bytes, and data marks them from start + 2 in the layer.
  DWORD dataLength = option.Length() - 2;
  FieldExtent data = Bytes(start + 2, dataLength);
  switch (kind.fields) {
    case OwnFields::None: break;
    case OwnFields::MaximumSegmentSize:
      // Each fixed-size field is added only when the captured option reaches its last byte. A
      // truncated option keeps its Number and Length nodes but gets no field node.
      if (option.Has(4)) {
        WORD size = option.U16(2);
        tree.Add(node, Bytes(start + 2, 2), kind.fieldName, "Maximum Segment Size: %u(0x%04X)", size, size);
      }
      break;
    case OwnFields::WindowScale:
      if (option.Has(3)) {
        BYTE shift = option.U8(2);
        tree.Add(node, Bytes(start + 2, 1), kind.fieldName, "SHIFT.CNT: %u(0x%02X)", shift, shift);
      }
      break;
    case OwnFields::LengthOnly:
      // The node shows the label and the captured data length; for example, a 10-byte SACK option
      // gives 8.
      SetReference(tree.Add(node, data, kind.fieldName, "%s: %u(0x%08X)", kind.fieldLabel, dataLength, dataLength),
                   kind.reference);
      break;
    case OwnFields::Timestamps:
      if (option.Has(6)) {
        DWORD value = option.U32(2);
        tree.Add(node, Bytes(start + 2, 4), "TS Value (TSval)", "TS Value (TSval): %u(0x%08X)", value, value);
      }
      // TSval and TSecr are checked separately, so an option with 6 to 9 bytes captured shows only
      // TSval.
      if (option.Has(10)) {
        DWORD echo = option.U32(6);
        tree.Add(node, Bytes(start + 6, 4), "TS Echo Reply (TSecr)", "TS Echo Reply (TSecr): %u(0x%08X)", echo,
                 echo);
      }
      break;
    case OwnFields::PartialOrderProfile:
      if (option.Has(3)) {
        BYTE profile = option.U8(2);
        // Both flags come from the single profile byte after the length, as bits 0 and 1 of that
        // byte's extent.
        tree.Add(node, Bits(start + 2, 0, 1), "Start_flag", "Start Flag %s", BitString(profile, 0, 0, 8).c_str());
        tree.Add(node, Bits(start + 2, 1, 1), "End_flag", "End Flag %s", BitString(profile, 1, 1, 8).c_str());
      }
      break;
    case OwnFields::ConnectionCount:
      if (option.Has(6)) {
        DWORD count = option.U32(2);
        tree.Add(node, Bytes(start + 2, 4), kind.fieldName, "Connection Count %u(0x%08X)", count, count);
      }
      break;
    case OwnFields::AlternateChecksum:
      if (option.Has(3)) {
        BYTE algorithm = option.U8(2);
        // The node spans the whole data, while its value is only the first data byte, shown as the
        // algorithm number with its name.
        FieldNode* field = tree.Add(node, data, kind.fieldName, "Checksum: %u(%s)", algorithm,
                                    AlternateChecksumName(algorithm));
        SetReference(field, kind.reference);
      }
      break;
  }
}

// Adds one Option node per span. For kinds other than 0 and 1 it then adds a Number node, a Length
// node when the span has a length byte, and the own fields of known, well-formed options.
void DescribeOption(const OptionSpan& span, const FrameView& options, FieldTree& tree, FieldNode* top) {
  DWORD start = kOptionsStart + span.offset;
  const TcpOptionKind* kind = FindKind(span.kind);
  // The Option node covers the bytes the span reports as available.
  FieldExtent extent = Bytes(start, span.available);
  FieldNode* node = kind != nullptr ? tree.Add(top, extent, "Option", "Option: %s", kind->name)
                                    : tree.Add(top, extent, "Option", "Option: %u = Unknown", span.kind);
  if (kind == nullptr) SetReference(node, kOptionKindsReference);
  // End of Option List and Nop are single bytes, so their Option node gets no children.
  if (span.kind == 0 || span.kind == 1) return;
  if (kind != nullptr) {
    tree.Add(node, Bytes(start, 1), "Number", "Number: %s", kind->name);
  } else {
    tree.Add(node, Bytes(start, 1), "Number", "Number: %u = Unknown", span.kind);
  }
  if (span.hasLength) tree.Add(node, Bytes(start + 1, 1), "Length", "Length: %u", span.length);
  // Malformed spans and unknown kinds stop at Number and Length. The own fields see only
  // span.Bytes(options), the option's own slice.
  if (kind != nullptr && !span.malformed) DescribeOwnFields(*kind, span.Bytes(options), start, tree, node);
}

}  // namespace

void DescribeTcpOptions(const FrameView& options, FieldTree& tree, FieldNode* top) {
  // WalkOptions is given the kind byte unchanged as its kind mapping, and it calls DescribeOption
  // for each span it produces.
  WalkOptions(
      options, [](BYTE kind) { return kind; },
      [&](const OptionSpan& span) { DescribeOption(span, options, tree, top); });
}

}  // namespace zv::tcpipdecode

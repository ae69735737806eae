// IGMP: "IGMP", group management messages, always the last layer. Version 0 (RFC 988):
// create, join, leave and confirm group requests and replies; version 1 (RFC 1112
// appendix I): host membership query and report; version 2 (RFC 2236): the query's
// maximum response time, membership report and leave group; version 3 (RFC 3376): the
// query's sources and the membership report's group records. The checksum is verified.
#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

// Descriptor registered by RegisterIgmp and named by AcceptLayer and the query answers.
Protocol gIgmp{"IGMP", "Internet Group Management Protocol(IGMP)", "IGMP"};

namespace {

// Matches the size of IgmpContext::message and the version 0 length, so an entire version 0
// message is copied.
constexpr DWORD kCopiedBytes = 20;
constexpr DWORD kVersion0Length = 20;
constexpr DWORD kFixedLength = 8;   // versions 1 to 3
// A query of at least 12 bytes is treated as version 3 by DescribeIgmp and DescribeQueryVersions.
constexpr DWORD kVersion3QueryLength = 12;
// Whole first bytes, version nibble high and type nibble low: 0x11 is version 1 type 1, and 0x22
// is version 2 type 2.
constexpr BYTE kQuery = 0x11;
constexpr BYTE kVersion2Report = 0x16;
constexpr BYTE kLeaveGroup = 0x17;
constexpr BYTE kVersion3Report = 0x22;

// The copy serves the fixed fields. Version 3 sources and group records, which can lie beyond 20
// bytes, are read through `whole`.
struct IgmpContext {
  LayerContext layer;
  BYTE message[20];  // the first bytes of the message
  DWORD copied;      // how many of them the message had
  FrameView whole;   // the whole message, within the frame being analysed
  ChecksumCheck checksum;
};

constexpr FieldKey kIgmpKey{"igmp", ZV_FIELD_PROTOCOL, "Internet Group Management Protocol", nullptr};
constexpr FieldKey kTypeKey{"igmp.type", ZV_FIELD_UNSIGNED, "Type byte (version and type)", nullptr};
constexpr FieldKey kChecksumKey{"igmp.checksum", ZV_FIELD_UNSIGNED, "Checksum", nullptr};
constexpr FieldKey kMaxRespKey{"igmp.max_resp", ZV_FIELD_UNSIGNED, "Max Response Time in tenths of a second", nullptr};
constexpr FieldKey kGroupKey{"igmp.maddr", ZV_FIELD_IPV4, "Group or multicast address", nullptr};
constexpr FieldKey kSourcesKey{"igmp.num_src", ZV_FIELD_UNSIGNED, "Number of Sources", nullptr};
constexpr FieldKey kSourceKey{"igmp.saddr", ZV_FIELD_IPV4, "Source Address", nullptr};
constexpr FieldKey kRecordsKey{"igmp.num_grp_recs", ZV_FIELD_UNSIGNED, "Number of Group Records", nullptr};
constexpr FieldKey kRecordTypeKey{"igmp.record_type", ZV_FIELD_UNSIGNED, "Group Record Type", nullptr};
constexpr const FieldKey* kIgmpKeys[] = {&kIgmpKey,   &kTypeKey,   &kChecksumKey, &kMaxRespKey,    &kGroupKey,
                                         &kSourcesKey, &kSourceKey, &kRecordsKey,  &kRecordTypeKey, nullptr};

int BindIgmp() { return 0; }

// High nibble of the first byte; 0x22 gives version 2 and type 2.
BYTE Version(const IgmpContext& igmp) { return igmp.message[0] >> 4; }
BYTE Type(const IgmpContext& igmp) { return igmp.message[0] & 0x0F; }

// The checks are layered. Every message needs 4 bytes, version nibble 0 needs 20, and nibbles 1
// and 2 need 8. Nibbles 3 to 15 pass with only 4.
int AnalyzeIgmp(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(4)) return PS_INVALID_PACKET;
  BYTE version = frame.U8(0) >> 4;
  if ((version == 0 && !frame.Has(kVersion0Length)) || (version != 0 && version <= 2 && !frame.Has(kFixedLength))) {
    return PS_INVALID_PACKET;
  }
  auto* igmp = NewContext<IgmpContext>();
  if (igmp == nullptr) return PS_INSUFFICIENT_MEMORY;
  // The copy is the smaller of the message length and 20; later readers of `message` must stay
  // within `copied`.
  igmp->copied = frame.Length() < kCopiedBytes ? frame.Length() : kCopiedBytes;
  frame.Copy(0, igmp->message, igmp->copied);
  igmp->whole = frame;
  igmp->checksum = CheckMessageChecksum(input, 2);
  return AcceptLayer(gIgmp, igmp, input, 0, nullptr);
}

// Version 0 types 1 to 8 index the table at type - 1. Version 1 handles types 1 and 2 by name.
// Other combinations are matched as a whole byte against 0x16, 0x17 and 0x22.
const char* IgmpTypeName(BYTE version, BYTE type) {
  static const char* const kVersion0Types[8] = {
      "Create Group Request", "Create Group Reply",   "Join Group Request",    "Join Group Reply",
      "Leave Group Request",  "Leave Group Reply",    "Confirm Group Request", "Confirm Group Reply"};
  if (version == 0 && type >= 1 && type <= 8) return kVersion0Types[type - 1];
  if (version == 1 && type == 1) return "Host Membership Query";
  if (version == 1 && type == 2) return "Host Membership Report";
  BYTE full = static_cast<BYTE>(version << 4 | type);
  if (full == kVersion2Report) return "Version 2 Membership Report";
  if (full == kLeaveGroup) return "Leave Group";
  if (full == kVersion3Report) return "Version 3 Membership Report";
  return "Unknown";
}

// Empty when the code has no meaning of its own.
const char* IgmpCodeText(BYTE version, BYTE type, BYTE code) {
  // Every first byte with version nibble 1, including 0x16 and 0x17, reports its code as Ignored,
  // even when DescribeQueryVersions later reads it as a response time.
  if (version == 1) return "Ignored";
  if (version != 0) return "";
  // Only a version 0 create request gives meaning to codes 0 and 1; other codes of it have no
  // text.
  if (type == 1) return code == 0 ? "public" : code == 1 ? "private" : "";
  if (type == 2 || type == 4 || type == 6 || type == 8) {
    static const char* const kReplyCodes[5] = {"request granted", "request denied, no resources",
                                               "request denied, invalid code",
                                               "request denied, invalid group address",
                                               "request denied, invalid access key"};
    // The reply types 2, 4, 6 and 8 name codes 0 to 4. Every code of 5 or more reads as a retry
    // delay.
    return code < 5 ? kReplyCodes[code] : "request pending, retry in this many seconds";
  }
  return "";
}

BYTE TypeByte(const IgmpContext& igmp) { return igmp.message[0]; }

// For 0x16 and 0x17, the group at bytes 4 to 7 lies in the copy, because analysis required 8 bytes
// for version nibble 1. The version 3 record count is read from the whole message.
void SummarizeIgmp(const IgmpContext& igmp, SummaryTexts& texts) {
  const char* name = IgmpTypeName(Version(igmp), Type(igmp));
  BYTE type = TypeByte(igmp);
  if (type == kVersion2Report || type == kLeaveGroup) {
    texts.Summary("IGMP: %s, Group = %s", name, IpAddressText(FrameView(igmp.message).U32(4)).c_str());
  } else if (type == kVersion3Report) {
    texts.Summary("IGMP: %s, %u group record(s)", name, static_cast<DWORD>(igmp.whole.U16(6)));
  } else {
    texts.Summary("IGMP: %s", name);
  }
  texts.Protocol("IGMP");
}

// A time code of RFC 3376 section 4.1.1 (and 4.1.7): below 128 the value itself, above it a
// mantissa and exponent.
DWORD DecodedTimeCode(BYTE code) {
  if (code < 128) return code;
  // The code has a 4-bit mantissa with a hidden 0x10 bit and a 3-bit exponent, plus 3. For
  // example, 138 (0x8A) gives (0xA | 0x10) << 3 = 26 << 3 = 208; 255 gives 31 << 10 = 31744.
  return static_cast<DWORD>((code & 0x0F) | 0x10) << (((code >> 4) & 0x07) + 3);
}

// The query's fields after the group address: the maximum response time of versions 2
// and 3 (RFC 2236 section 2.2: a version 1 query has code 0 and 8 bytes), then the
// version 3 fields and sources.
void DescribeQueryVersions(const IgmpContext& igmp, FieldTree& tree, FieldNode* top, FieldNode* codeNode) {
  const FrameView& message = igmp.whole;
  BYTE code = message.U8(1);
  bool version3 = message.Has(kVersion3QueryLength);
  if (!version3 && code == 0) return;
  // A version 2 code of 100 shows as 10.0 seconds. A version 3 code of 138 decodes to 208 tenths,
  // shown as 20.8 seconds. The node is added under the code node.
  DWORD tenths = version3 ? DecodedTimeCode(code) : code;
  SetKey(tree.Add(codeNode, Bytes(1, 1), "Max Response Time", "Max Response Time = %u.%u seconds", tenths / 10,
                  tenths % 10),
         kMaxRespKey, tenths);
  if (!version3) return;
  BYTE flags = message.U8(8);
  // Byte 8 holds the S flag in bit 3 and the robustness variable in bits 0 to 2, counted from the
  // least significant bit as in the Version node's Bits(0, 4, 4).
  tree.Add(top, Bits(8, 3, 1), "Suppress Router-Side Processing", "Suppress Router-Side Processing = %u",
           (flags >> 3) & 1u);
  tree.Add(top, Bits(8, 0, 3), "Querier's Robustness Variable", "Querier's Robustness Variable = %u", flags & 7u);
  BYTE qqic = message.U8(9);
  tree.Add(top, Bytes(9, 1), "Querier's Query Interval", "Querier's Query Interval = %u seconds(QQIC %u)",
           DecodedTimeCode(qqic), qqic);
  DWORD sources = message.U16(10);
  SetKey(tree.Add(top, Bytes(10, 2), "Number of Sources", "Number of Sources = %u", sources), kSourcesKey, sources);
  // Each source is checked before it is added. With 3 sources claimed in a 20-byte query, two are
  // shown, then a malformed node says "3 sources claimed, 2 present".
  for (DWORD i = 0; i < sources; ++i) {
    DWORD at = kVersion3QueryLength + 4 * i;
    if (!message.Has(at + 4)) {
      tree.Malformed(top, Bytes(at, message.Length() - at), "%u sources claimed, %u present", sources, i);
      return;
    }
    SetKey(tree.Add(top, Bytes(at, 4), "Source Address", "Source Address = %s", IpAddressText(message.U32(at)).c_str()),
           kSourceKey, message.U32(at));
  }
}

const char* GroupRecordTypeName(BYTE type) {
  static const char* const kNames[6] = {"Mode Is Include",        "Mode Is Exclude",   "Change To Include Mode",
                                        "Change To Exclude Mode", "Allow New Sources", "Block Old Sources"};
  // Record types 1 to 6 index the table at type - 1; 0 and 7 and above give "Unknown".
  return type >= 1 && type <= 6 ? kNames[type - 1] : "Unknown";
}

// One group record of a version 3 report at byte `at` (RFC 3376 section 4.2.4); the byte
// after it, or 0 when it does not fit the message.
DWORD DescribeGroupRecord(const FrameView& message, DWORD at, FieldTree& tree, FieldNode* top) {
  constexpr DWORD kRecordHead = 8;
  BYTE type = message.U8(at);
  BYTE auxWords = message.U8(at + 1);
  DWORD sources = message.U16(at + 2);
  DWORD length = kRecordHead + 4 * sources + 4u * auxWords;
  // The record head is checked before its full computed length.
  if (!message.Has(at + kRecordHead) || !message.Has(at + length)) return 0;
  auto group = IpAddressText(message.U32(at + 4));
  FieldNode* record = tree.Add(top, Bytes(at, length), "Group Record", "Group Record: %s, %s", group.c_str(),
                               GroupRecordTypeName(type));
  SetKey(tree.Add(record, Bytes(at, 1), "Record Type", "Record Type = %u(%s)", type, GroupRecordTypeName(type)),
         kRecordTypeKey, type);
  tree.Add(record, Bytes(at + 1, 1), "Aux Data Len", "Aux Data Len = %u", auxWords);
  SetKey(tree.Add(record, Bytes(at + 2, 2), "Number of Sources", "Number of Sources = %u", sources), kSourcesKey,
         sources);
  SetKey(tree.Add(record, Bytes(at + 4, 4), "Multicast Address", "Multicast Address = %s", group.c_str()), kGroupKey,
         message.U32(at + 4));
  for (DWORD i = 0; i < sources; ++i) {
    DWORD source = at + kRecordHead + 4 * i;
    SetKey(tree.Add(record, Bytes(source, 4), "Source Address", "Source Address = %s",
                    IpAddressText(message.U32(source)).c_str()),
           kSourceKey, message.U32(source));
  }
  if (auxWords != 0) {
    tree.Add(record, Bytes(at + kRecordHead + 4 * sources, 4u * auxWords), "Aux Data", "Aux Data: Length = %u",
             4u * auxWords);
  }
  return at + length;
}

// Records are laid end to end from byte 8. The first one that does not fit gets a malformed node
// covering the rest of the message, and the loop stops.
void DescribeVersion3Report(const IgmpContext& igmp, FieldTree& tree, FieldNode* top) {
  const FrameView& message = igmp.whole;
  DWORD records = message.U16(6);
  SetKey(tree.Add(top, Bytes(6, 2), "Number of Group Records", "Number of Group Records = %u", records), kRecordsKey,
         records);
  DWORD at = kFixedLength;
  for (DWORD i = 0; i < records; ++i) {
    DWORD next = DescribeGroupRecord(message, at, tree, top);
    if (next == 0) {
      tree.Malformed(top, Bytes(at, message.Length() - at), "group record %u of %u does not fit the message", i + 1,
                     records);
      return;
    }
    at = next;
  }
}

void DescribeIgmp(const IgmpContext& igmp, FieldTree& tree) {
  // The fixed fields are read from the copy, so the offsets used below for version nibbles 0 and 1
  // are within the lengths AnalyzeIgmp required.
  FrameView message(igmp.message, igmp.copied);
  BYTE version = Version(igmp);
  BYTE type = Type(igmp);
  BYTE code = message.U8(1);
  BYTE full = TypeByte(igmp);
  // The top node spans the whole message only for the version 3 forms; otherwise it spans the
  // copied bytes, at most 20.
  bool version3 = full == kVersion3Report || (full == kQuery && igmp.whole.Has(kVersion3QueryLength));
  DWORD extent = version3 ? igmp.whole.Length() : igmp.copied;
  FieldNode* top = tree.Top(Bytes(0, extent), "IGMP: %s", IgmpTypeName(version, type));
  SetKey(top, kIgmpKey);
  tree.Add(top, Bits(0, 4, 4), "Version", "Version = %u", version);
  // The node shows the type nibble, but its key carries the whole first byte.
  SetKey(tree.Add(top, Bytes(0, 1), "Type", "Type = %u(%s)", type, IgmpTypeName(version, type)), kTypeKey, full);
  const char* codeText = IgmpCodeText(version, type, code);
  FieldNode* codeNode = codeText[0] != '\0' ? tree.Add(top, Bytes(1, 1), "Code", "Code = %u(%s)", code, codeText)
                                             : tree.Add(top, Bytes(1, 1), "Code", "Code = %u", code);
  WORD checksum = message.U16(2);
  FieldNode* checksumNode = tree.Add(top, Bytes(2, 2), "CheckSum", "CheckSum = 0x%04x(%u)", checksum, checksum);
  SetKey(checksumNode, kChecksumKey, checksum);
  DescribeChecksum(tree, checksumNode, Bytes(2, 2), igmp.checksum);
  // 0x22 is tested first, since its version nibble is 2. Nibble 1 covers query, report, 0x16 and
  // 0x17. Nibble 0 covers the version 0 layout. Any other nibble shows only the four header bytes.
  if (full == kVersion3Report) {
    DescribeVersion3Report(igmp, tree, top);
  } else if (version == 1) {
    SetKey(tree.Add(top, Bytes(4, 4), "Group Address", "Group Address = %s", IpAddressText(message.U32(4)).c_str()),
           kGroupKey, message.U32(4));
    if (full == kQuery) DescribeQueryVersions(igmp, tree, top, codeNode);
  } else if (version == 0) {
    // Version 0 identifier and access key use the little-endian reader, while the group address
    // uses the plain one.
    DWORD identifier = message.U32LittleEndian(4);
    tree.Add(top, Bytes(4, 4), "Identifier", "Identifier = 0x%x(%u)", identifier, identifier);
    tree.Add(top, Bytes(8, 4), "Group Address", "Group Address = %s", IpAddressText(message.U32(8)).c_str());
    // The word at byte 16 is printed first, then the word at byte 12, so the 8 key bytes read as
    // one little-endian 64-bit number.
    tree.Add(top, Bytes(12, 8), "Access Key", "Access Key = 0x%08x%08x", message.U32LittleEndian(16),
             message.U32LittleEndian(12));
  }
}

// Query codes other than summary, field tree and field keys get PS_UNSUPPORTED_QUERY.
int AnswerIgmp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gIgmp, SummarizeIgmp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gIgmp, DescribeIgmp);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kIgmpKeys);
    default: return PS_UNSUPPORTED_QUERY;
  }
}

}  // namespace

// The free entry is tied to IgmpContext, the type AnalyzeIgmp allocates.
int RegisterIgmp() {
  return Register(gIgmp, {BindIgmp, AnalyzeEntry<AnalyzeIgmp>, FreeContextEntry<IgmpContext>, QueryEntry<AnswerIgmp>});
}

}  // namespace zv::tcpipdecode

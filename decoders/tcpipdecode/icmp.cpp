// ICMP (RFC 792): "ICMP", control messages, always the last layer. Besides the messages
// of RFC 792: address masks (RFC 950), the next-hop MTU of "fragmentation needed"
// (RFC 1191), router advertisements and solicitations (RFC 1256), traceroute (RFC 1393)
// and datagram conversion errors (RFC 1475). Type and code names in icmp_names.cpp. The
// checksum is verified over the message's length as the IP header gives it.
#include "decoders/tcpipdecode/icmp_names.h"
#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

// The descriptor that RegisterIcmp registers, that AcceptLayer ties each analysed message to, and
// that the query answers name.
Protocol gIcmp{"ICMP", "Internet Control Message Protocol(ICMP)", "ICMP"};

namespace {

// Type, code and checksum; AnalyzeIcmp refuses anything shorter, so SummarizeIcmp and the first
// fields of DescribeIcmp may read bytes 0 to 3 without checks.
constexpr DWORD kShortestMessage = 4;
constexpr DWORD kFixedPart = 8;  // type, code, checksum and the type's four bytes

int BindIcmp() { return 0; }

// Created per packet by AnalyzeIcmp and released through FreeContextEntry<IcmpContext> as
// registered; the summary and field-tree queries read only this context.
struct IcmpContext {
  LayerContext layer;
  FrameView message;  // the whole message, within the frame being analysed
  // Computed once at analysis and shown later, under the checksum node, by DescribeChecksum.
  ChecksumCheck checksum;
};

// Only the 4-byte minimum is enforced here; the type-specific fields are checked for length while
// the tree is built, not at analysis.
int AnalyzeIcmp(const LayerInput& input) {
  if (!input.bytes.Has(kShortestMessage)) return PS_INVALID_PACKET;
  auto* icmp = NewContext<IcmpContext>();
  if (icmp == nullptr) return PS_INSUFFICIENT_MEMORY;
  icmp->message = input.bytes;
  // The 2 matches the checksum's offset that DescribeIcmp shows at Bytes(2, 2).
  icmp->checksum = CheckMessageChecksum(input, 2);
  return AcceptLayer(gIcmp, icmp, input, 0, nullptr);
}

void SummarizeIcmp(const IcmpContext& icmp, SummaryTexts& texts) {
  texts.Summary("ICMP: %s", IcmpDescription(icmp.message.U8(0), icmp.message.U8(1)).c_str());
  texts.Protocol("ICMP");
}

// The fields of one message after type, code and checksum. Each field is added only when
// its bytes lie within the message; the first one that does not fit ends the list.
struct MessageFields {
  // Held by reference, so a MessageFields must not outlive the IcmpContext and tree it was built
  // from in DescribeIcmp.
  const FrameView& message;
  FieldTree& tree;
  FieldNode* top;

  DWORD Length() const { return message.Length(); }
  // True when the message reaches offset plus bytes; for example Fits(8, 12) needs a message of at
  // least 20 bytes.
  bool Fits(DWORD offset, DWORD bytes) const { return message.Has(offset + bytes); }
};

// Converts a byte offset into a bit extent: At(6, 16) covers bits 48 to 63.
FieldExtent At(DWORD offset, DWORD bits) { return FieldExtent{offset * 8, bits}; }

// These keys are attached to nodes with SetKey so the values can be looked up by name; not every
// node added below carries a key.
constexpr FieldKey kIcmpKey{"icmp", ZV_FIELD_PROTOCOL, "Internet Control Message Protocol", nullptr};
constexpr FieldKey kType{"icmp.type", ZV_FIELD_UNSIGNED, "Type", nullptr};
constexpr FieldKey kCode{"icmp.code", ZV_FIELD_UNSIGNED, "Code", nullptr};
constexpr FieldKey kChecksum{"icmp.checksum", ZV_FIELD_UNSIGNED, "Checksum", nullptr};
constexpr FieldKey kIdentifier{"icmp.ident", ZV_FIELD_UNSIGNED, "Identifier (queries and replies)", nullptr};
constexpr FieldKey kSequence{"icmp.seq", ZV_FIELD_UNSIGNED, "Sequence Number (queries and replies)", nullptr};
constexpr FieldKey kGateway{"icmp.redir_gw", ZV_FIELD_IPV4, "Gateway of a redirect", nullptr};
constexpr FieldKey kMtu{"icmp.mtu", ZV_FIELD_UNSIGNED, "Path MTU of a fragmentation needed message", nullptr};
// The trailing nullptr ends the list that AnswerFieldKeys reports.
constexpr const FieldKey* kIcmpKeys[] = {&kIcmpKey,   &kType,     &kCode,    &kChecksum, &kIdentifier,
                                         &kSequence,  &kGateway,  &kMtu,     nullptr};

// Data after the first 8 bytes, when there is any.
DWORD DataLength(const MessageFields& fields) {
  // A 28-byte message gives 20; a message of exactly 8 bytes gives 0, and then callers add no data
  // node.
  return fields.Length() > kFixedPart ? fields.Length() - kFixedPart : 0;
}

// Reached for types 0, 8 and 13 to 18 once DescribeIcmp has checked for 8 bytes, so identifier and
// sequence at bytes 4 to 7 are always present.
void DescribeQuery(BYTE type, MessageFields& fields) {
  const FrameView& message = fields.message;
  FieldTree& tree = fields.tree;
  WORD identifier = message.U16(4);
  WORD sequence = message.U16(6);
  SetKey(tree.Add(fields.top, At(4, 16), "Identifier", "Identifier = 0x%x(%u)", identifier, identifier), kIdentifier,
         identifier);
  SetKey(tree.Add(fields.top, At(6, 16), "Sequence Number", "Sequence Number = 0x%x(%u)", sequence, sequence),
         kSequence, sequence);
  DWORD data = DataLength(fields);
  if (data == 0) return;
  // Echo request and reply show all the bytes after the first 8 as one node, whatever their
  // length.
  if (type == 0 || type == 8) {
    tree.Add(fields.top, At(kFixedPart, 8 * data), "Echo Data", "Echo Data(Length %u(0x%x))", data, data);
  } else if (type == 17 || type == 18) {
    // Address mask request and reply need 12 bytes; with fewer, the data after byte 8 is not shown
    // at all.
    if (fields.Fits(kFixedPart, 4)) {
      tree.Add(fields.top, At(8, 32), "Address Mask", "Address Mask = %s", IpAddressText(message.U32(8)).c_str());
    }
  } else if (type == 13 || type == 14) {
    // Three 4-byte timestamps need the message to reach byte 20; a shorter one stops after the
    // sequence number.
    if (!fields.Fits(kFixedPart, 12)) return;
    DWORD originate = message.U32(8);
    DWORD receive = message.U32(12);
    DWORD transmit = message.U32(16);
    tree.Add(fields.top, At(8, 32), "Originate Timestamp", "Originate Timestamp = %u(0x%x)", originate, originate);
    tree.Add(fields.top, At(12, 32), "Receive Timestamp", "Receive Timestamp = %u(0x%x)", receive, receive);
    tree.Add(fields.top, At(16, 32), "Transmit Timestamp", "Transmit Timestamp = %u(0x%x)", transmit, transmit);
  } else {
    tree.Add(fields.top, At(kFixedPart, 8 * data), "Data", "Data(Length %u(0x%x))", data, data);
  }
}

// Entries are listed only when the entry size is 2 and every advertised entry fits; for example, 3
// entries need 8 + 24 = 32 bytes. Otherwise the whole data area becomes one node.
void DescribeRouterAdvertisement(MessageFields& fields) {
  const FrameView& message = fields.message;
  FieldTree& tree = fields.tree;
  BYTE count = message.U8(4);
  BYTE entrySize = message.U8(5);
  WORD lifetime = message.U16(6);
  tree.Add(fields.top, At(4, 8), "Number Addresses", "Number Addresses = %u(0x%x)", count, count);
  tree.Add(fields.top, At(5, 8), "Address Entry Size", "Address Entry Size = %u(0x%x)", entrySize, entrySize);
  tree.Add(fields.top, At(6, 16), "Life Time", "Life Time = %u(0x%x) Second(s)", lifetime, lifetime);
  // count is at most 255, so 8u * count is at most 2040 and cannot overflow.
  if (entrySize == 2 && fields.Fits(kFixedPart, 8u * count)) {
    for (DWORD i = 0; i < count; ++i) {
      DWORD entry = kFixedPart + 8 * i;
      tree.Add(fields.top, At(entry, 32), "Router Address", "Router Address = %s",
               IpAddressText(message.U32(entry)).c_str());
      DWORD level = message.U32(entry + 4);  // a signed preference
      tree.Add(fields.top, At(entry + 4, 32), "Preference Level", "Preference Level = %d(0x%x)",
               static_cast<int32_t>(level), level);
    }
  } else if (DWORD data = DataLength(fields); data != 0) {
    tree.Add(fields.top, At(kFixedPart, 8 * data), "Unsupported router notify message data",
             "Unsupported router notify message data(Length %u(0x%x))", data, data);
  }
}

// Identifier and the unused half-word are always within the 8 bytes; hop counts, link speed and
// MTU are added only when the message reaches byte 20.
void DescribeTraceroute(MessageFields& fields) {
  const FrameView& message = fields.message;
  FieldTree& tree = fields.tree;
  WORD identifier = message.U16(4);
  tree.Add(fields.top, At(4, 16), "Identifier", "Identifier = 0x%04x(%u)", identifier, identifier);
  tree.Add(fields.top, At(6, 16), "Unused", "Unused");
  if (!fields.Fits(kFixedPart, 12)) return;
  WORD outbound = message.U16(8);
  WORD back = message.U16(10);
  DWORD speed = message.U32(12);
  DWORD mtu = message.U32(16);
  tree.Add(fields.top, At(8, 16), "Outbound Hop Count", "Outbound Hop Count = %u(0x%x)", outbound, outbound);
  tree.Add(fields.top, At(10, 16), "Return Hop Count", "Return Hop Count = %u(0x%x)", back, back);
  tree.Add(fields.top, At(12, 32), "Output Link Speed", "Output Link Speed = %u(0x%x)", speed, speed);
  tree.Add(fields.top, At(16, 32), "Output Link MTU", "Output Link MTU = %u(0x%x)", mtu, mtu);
}

// The quoted IP header and data of an error message, from message byte 8.
void DescribeQuotedDatagram(MessageFields& fields) {
  DWORD data = DataLength(fields);
  if (data == 0) return;
  // The low nibble of the quoted IP header's first byte counts 4-byte words, and 8 bytes of quoted
  // data are added: 0x45 gives 20 + 8 = 28. The result is cut to the data actually present.
  DWORD quoted = 4u * (fields.message.U8(kFixedPart) & 0x0F) + 8;
  if (quoted > data) quoted = data;
  fields.tree.Add(fields.top, At(kFixedPart, 8 * quoted), "IP Headr & Data", "IP Headr & Data(Length %u)", quoted);
}

// The fields after type, code and checksum of a message of at least 8 bytes, by type.
void DescribeTypeFields(BYTE type, BYTE code, MessageFields& fields) {
  const FrameView& message = fields.message;
  FieldTree& tree = fields.tree;
  // Query, advertisement and traceroute types return early, so only the remaining types reach the
  // quoted datagram at the end.
  if (type == 0 || type == 8 || (type >= 13 && type <= 18)) return DescribeQuery(type, fields);
  if (type == 9) return DescribeRouterAdvertisement(fields);
  if (type == 30) return DescribeTraceroute(fields);
  // Fragmentation needed keeps the MTU in the low half of bytes 4 to 7; other
  // destination-unreachable codes fall to the final Unused branch.
  if (type == 3 && code == 4) {
    WORD mtu = message.U16(6);
    tree.Add(fields.top, At(4, 16), "Unused", "Unused");
    SetKey(tree.Add(fields.top, At(6, 16), "Path MTU", "Path MTU = %u(0x%x)", mtu, mtu), kMtu, mtu);
  } else if (type == 12 && code == 0) {
    BYTE pointer = message.U8(4);
    tree.Add(fields.top, At(4, 8), "Pointer", "Pointer = %u(0x%x)", pointer, pointer);
    tree.Add(fields.top, At(5, 24), "Unused", "Unused");
  } else if (type == 5) {
    SetKey(tree.Add(fields.top, At(4, 32), "Gateway", "Gateway = %s", IpAddressText(message.U32(4)).c_str()), kGateway,
           message.U32(4));
  } else if (type == 31) {
    DWORD pointer = message.U32(4);
    tree.Add(fields.top, At(4, 32), "Pointer", "Pointer = %u(0x%x)", pointer, pointer);
  } else {
    tree.Add(fields.top, At(4, 32), "Unused", "Unused");
  }
  DescribeQuotedDatagram(fields);
}

// The top node spans the whole message as AnalyzeIcmp captured it. Type 10 and messages shorter
// than 8 bytes end after the checksum; everything else goes to DescribeTypeFields.
void DescribeIcmp(const IcmpContext& icmp, FieldTree& tree) {
  const FrameView& message = icmp.message;
  BYTE type = message.U8(0);
  BYTE code = message.U8(1);
  FieldNode* top = tree.Top(Bytes(0, message.Length()), "ICMP: %s", IcmpDescription(type, code).c_str());
  SetKey(top, kIcmpKey);
  SetKey(tree.Add(top, Bytes(0, 1), "Type", "Type = %u(%s)", type, IcmpTypeName(type)), kType, type);
  auto codeText = IcmpCodeText(type, code);
  // An empty code text means the type has no code table or the code lies beyond it, so only the
  // number is shown.
  if (codeText.text[0] != '\0') {
    SetKey(tree.Add(top, Bytes(1, 1), "Code", "Code = %u(%s)", code, codeText.c_str()), kCode, code);
  } else {
    SetKey(tree.Add(top, Bytes(1, 1), "Code", "Code = %u", code), kCode, code);
  }
  WORD checksum = message.U16(2);
  FieldNode* checksumNode = tree.Add(top, Bytes(2, 2), "CheckSum", "CheckSum = 0x%04x(%u)", checksum, checksum);
  SetKey(checksumNode, kChecksum, checksum);
  DescribeChecksum(tree, checksumNode, Bytes(2, 2), icmp.checksum);
  if (type == 10 || !message.Has(kFixedPart)) return;  // router solicitations have no fields
  MessageFields fields{message, tree, top};
  DescribeTypeFields(type, code, fields);
}

// Any query code other than summary, field tree or field keys is answered with
// PS_UNSUPPORTED_QUERY.
int AnswerIcmp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gIcmp, SummarizeIcmp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gIcmp, DescribeIcmp);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kIcmpKeys);
    default: return PS_UNSUPPORTED_QUERY;
  }
}

}  // namespace

// Joins the descriptor to its bind, analyse, free and query entry points; the free entry is tied
// to IcmpContext, the type AnalyzeIcmp allocates.
int RegisterIcmp() {
  return Register(gIcmp,
                  {BindIcmp, AnalyzeEntry<AnalyzeIcmp>, FreeContextEntry<IcmpContext>, QueryEntry<AnswerIcmp>});
}

}  // namespace zv::tcpipdecode

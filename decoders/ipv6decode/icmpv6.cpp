// ICMPv6 (RFC 4443): "ICMPv6", error and informational messages, always the last layer,
// with its checksum verified over the IPv6 pseudo-header. Neighbour discovery (RFC 4861:
// router and neighbour solicitations and advertisements, redirects, their options) and
// multicast listener messages (RFC 2710, RFC 3810) by name.
#include "decoders/ipv6decode/ipv6decode.h"

namespace zv::ipv6decode {

using namespace zv::decoder;

// Decodes an ICMPv6 message as the last layer of a frame. AnalyzeIcmpv6 requires the type, code
// and checksum bytes. It keeps a view of the whole message and the result of checking its checksum
// with protocol number 58, then accepts the layer without a child. The summary and field-tree
// queries rebuild everything from that stored view: the type's name, its fixed fields, any
// neighbour-discovery options, and a malformed note when the message is shorter than its type
// needs. RegisterIcmpv6 ties the empty bind, the analysis, the context release and the query
// dispatch together.
Protocol gIcmpv6{"ICMPv6", "Internet Control Message Protocol for IPv6(ICMPv6)", "ICMPv6"};

namespace {

// Type, code and checksum. This is the shortest message AnalyzeIcmpv6 accepts, and the fixed
// length FixedLength gives to types it does not list.
constexpr DWORD kShortestMessage = 4;
// The next-header number of ICMPv6, handed to the checksum check for the pseudo-header.
constexpr BYTE kIcmpv6Protocol = 58;

// The per-frame state kept from analysis for the later summary and field-tree queries.
struct Icmpv6Context {
  LayerContext layer;
  FrameView message;  // the whole message, within the frame being analysed
  // Computed once during analysis; DescribeIcmpv6 only displays it.
  ChecksumCheck checksum;
};

// Any type not listed, including type 0 and other informational types, reads as "Unknown". The
// summary, the Type node and the malformed note all use this text.
const char* TypeName(BYTE type) {
  switch (type) {
    case 1: return "Destination Unreachable";
    case 2: return "Packet Too Big";
    case 3: return "Time Exceeded";
    case 4: return "Parameter Problem";
    case 128: return "Echo Request";
    case 129: return "Echo Reply";
    case 130: return "Multicast Listener Query";
    case 131: return "Multicast Listener Report";
    case 132: return "Multicast Listener Done";
    case 133: return "Router Solicitation";
    case 134: return "Router Advertisement";
    case 135: return "Neighbor Solicitation";
    case 136: return "Neighbor Advertisement";
    case 137: return "Redirect";
    case 143: return "Multicast Listener Report Message v2";
    default: return "Unknown";
  }
}

// Option types of neighbour discovery. Only types 1, 2, 3 and 5 get inner fields in
// DescribeOption.
const char* OptionName(BYTE type) {
  switch (type) {
    case 1: return "Source Link-layer Address";
    case 2: return "Target Link-layer Address";
    case 3: return "Prefix Information";
    case 4: return "Redirected Header";
    case 5: return "MTU";
    default: return "Unknown";
  }
}

// The bytes a message of this type needs for its fixed fields.
DWORD FixedLength(BYTE type) {
  // Each length ends with the last fixed field DescribeBody reads. Types 130 to 136 other than 133
  // and 134 end with a 16-byte address at byte 8 (8 + 16 = 24). A router advertisement ends with
  // its retransmit timer at 12 + 4 = 16. A redirect adds a destination address at 24, ending at
  // 40.
  switch (type) {
    case 130:
    case 131:
    case 132:
    case 135:
    case 136: return 24;
    case 134: return 16;
    case 137: return 40;
    // Types 0 to 4, echo, router solicitation and report v2 need 8 bytes. Any other type falls to
    // 4, which AnalyzeIcmpv6 has already ensured, so such a type is never flagged as short.
    default: return type <= 4 || type == 128 || type == 129 || type == 133 || type == 143 ? 8 : kShortestMessage;
  }
}

// Where a neighbour-discovery message's options begin; 0 for other types.
DWORD OptionsStart(BYTE type) { return type >= 133 && type <= 137 ? FixedLength(type) : 0; }

// Every caller first checks that the message holds offset + 16 bytes.
FixedText<46> AddressAt(const FrameView& message, DWORD offset) {
  BYTE address[16];
  message.Copy(offset, address);
  return Ipv6AddressText(address);
}

// ICMPv6 hands nothing on, so there are no children to look up at bind time.
int BindIcmpv6() { return 0; }

int AnalyzeIcmpv6(const LayerInput& input) {
  // Rejecting fewer than 4 bytes here, before allocating, lets every later query read type, code
  // and checksum unchecked.
  if (!input.bytes.Has(kShortestMessage)) return PS_INVALID_PACKET;
  auto* icmpv6 = NewContext<Icmpv6Context>();
  if (icmpv6 == nullptr) return PS_INSUFFICIENT_MEMORY;
  icmpv6->message = input.bytes;
  // The verdict is stored so the field tree can show it without redoing the check.
  icmpv6->checksum = CheckTransportChecksum(input, kIcmpv6Protocol, 2);
  // Payload offset 0 and no child: the whole message belongs to this layer.
  return AcceptLayer(gIcmpv6, icmpv6, input, 0, nullptr);
}

// "Neighbor Solicitation for 2001:db8::1", "Neighbor Advertisement 2001:db8::1" and the like.
FixedText<128> MessageText(const FrameView& message) {
  FixedText<128> text;
  BYTE type = message.U8(0);
  // The address is added only for solicitation, advertisement and redirect, and only when all 24
  // bytes are present. A solicitation reads "Neighbor Solicitation for fe80::1"; the other two
  // leave out "for". Anything else is the bare type name.
  if ((type == 135 || type == 136 || type == 137) && message.Has(24)) {
    FormatText(text.text, sizeof text.text, "%s%s %s", TypeName(type), type == 135 ? " for" : "",
               AddressAt(message, 8).c_str());
  } else {
    FormatText(text.text, sizeof text.text, "%s", TypeName(type));
  }
  return text;
}

// The summary line and protocol column come from the stored message alone.
void SummarizeIcmpv6(const Icmpv6Context& icmpv6, SummaryTexts& texts) {
  texts.Summary("ICMPv6: %s", MessageText(icmpv6.message).c_str());
  texts.Protocol("ICMPv6");
}

// DescribeOptions has already checked that the option's length bytes fit the message. Each case
// here also checks that length covers the fields it reads. The link-layer cases assume a 6-byte
// address after the type and length bytes. Redirected Header and unknown options get only the node
// their caller made.
void DescribeOption(const FrameView& message, DWORD offset, DWORD length, FieldTree& tree, FieldNode* node) {
  BYTE type = message.U8(offset);
  if ((type == 1 || type == 2) && length >= 8) {
    BYTE address[6];
    message.Copy(offset + 2, address);
    tree.Add(node, Bytes(offset + 2, 6), "Link-layer Address", "Link-layer Address = %s",
             HardwareAddressText(address).c_str());
  } else if (type == 3 && length >= 32) {
    // Bit 0x80 reads as On-link and 0x40 as Autonomous, so 0xC0 shows "On-link Autonomous".
    BYTE flags = message.U8(offset + 3);
    tree.Add(node, Bytes(offset + 2, 1), "Prefix Length", "Prefix Length = %u", message.U8(offset + 2));
    tree.Add(node, Bytes(offset + 3, 1), "Flags", "Flags = 0x%02X(%s%s)", flags, (flags & 0x80) != 0 ? "On-link " : "",
             (flags & 0x40) != 0 ? "Autonomous" : "");
    tree.Add(node, Bytes(offset + 4, 4), "Valid Lifetime", "Valid Lifetime = %u", message.U32(offset + 4));
    tree.Add(node, Bytes(offset + 8, 4), "Preferred Lifetime", "Preferred Lifetime = %u", message.U32(offset + 8));
    // The prefix starts 16 bytes in, so bytes 12 to 15 of the option get no node.
    tree.Add(node, Bytes(offset + 16, 16), "Prefix", "Prefix = %s", AddressAt(message, offset + 16).c_str());
  } else if (type == 5 && length >= 8) {
    tree.Add(node, Bytes(offset + 4, 4), "MTU", "MTU = %u", message.U32(offset + 4));
  }
}

// The type-length options of neighbour discovery; the length counts units of 8 bytes and
// may not be 0.
void DescribeOptions(const FrameView& message, DWORD offset, FieldTree& tree, FieldNode* top) {
  // Walks option by option until the message ends, each time advancing by the option's own length.
  while (offset < message.Length()) {
    // A length byte of 1 means 8 bytes. A length byte of 0 gives 0, which would never advance the
    // walk, so it is caught below.
    DWORD length = 8u * message.U8(offset + 1);
    // A zero or overlong option makes everything from its start to the message end one malformed
    // span, and the walk stops there.
    if (length == 0 || !message.Has(offset + length)) {
      tree.Malformed(top, Bytes(offset, message.Length() - offset), "the option at byte %u has length %u, %u bytes remain",
                     offset, length, message.Length() - offset);
      return;
    }
    BYTE type = message.U8(offset);
    FieldNode* node = tree.Add(top, Bytes(offset, length), "Option", "Option: %s(%u), Length = %u", OptionName(type),
                               type, length);
    DescribeOption(message, offset, length, tree, node);
    offset += length;
  }
}

constexpr FieldKey kIcmpv6Key{"icmpv6", ZV_FIELD_PROTOCOL, "Internet Control Message Protocol for IPv6", nullptr};
constexpr FieldKey kType{"icmpv6.type", ZV_FIELD_UNSIGNED, "Type", nullptr};
constexpr FieldKey kCode{"icmpv6.code", ZV_FIELD_UNSIGNED, "Code", nullptr};
constexpr FieldKey kChecksum{"icmpv6.checksum", ZV_FIELD_UNSIGNED, "Checksum", nullptr};
constexpr FieldKey kEchoIdentifier{"icmpv6.echo.identifier", ZV_FIELD_UNSIGNED, "Echo Identifier", nullptr};
constexpr FieldKey kEchoSequence{"icmpv6.echo.sequence_number", ZV_FIELD_UNSIGNED, "Echo Sequence Number", nullptr};
constexpr FieldKey kMtu{"icmpv6.mtu", ZV_FIELD_UNSIGNED, "MTU of a packet too big message", nullptr};
constexpr FieldKey kTarget{"icmpv6.nd.target_address", ZV_FIELD_IPV6, "Target Address of neighbour discovery",
                           nullptr};
// The null entry ends the list.
constexpr const FieldKey* kIcmpv6Keys[] = {&kIcmpv6Key,     &kType,         &kCode, &kChecksum, &kEchoIdentifier,
                                           &kEchoSequence,  &kMtu,          &kTarget, nullptr};

// The fields after type, code and checksum, as far as the message holds them.
void DescribeBody(const FrameView& message, FieldTree& tree, FieldNode* top) {
  // Each branch reads a type's fields only when the message holds all of them. A shorter message
  // skips its body here, and DescribeIcmpv6 reports the shortfall afterwards.
  BYTE type = message.U8(0);
  DWORD length = message.Length();
  if ((type == 128 || type == 129) && message.Has(8)) {
    WORD identifier = message.U16(4);
    WORD sequence = message.U16(6);
    SetKey(tree.Add(top, Bytes(4, 2), "Identifier", "Identifier = 0x%04x(%u)", identifier, identifier),
           kEchoIdentifier, identifier);
    SetKey(tree.Add(top, Bytes(6, 2), "Sequence Number", "Sequence Number = 0x%04x(%u)", sequence, sequence),
           kEchoSequence, sequence);
    // Whatever follows byte 8 is shown as opaque echo data.
    if (length > 8) tree.Add(top, Bytes(8, length - 8), "Echo Data", "Echo Data(Length %u)", length - 8);
  } else if (type == 2 && message.Has(8)) {
    SetKey(tree.Add(top, Bytes(4, 4), "MTU", "MTU = %u", message.U32(4)), kMtu, message.U32(4));
  } else if (type == 4 && message.Has(8)) {
    tree.Add(top, Bytes(4, 4), "Pointer", "Pointer = %u", message.U32(4));
  } else if (type == 134 && message.Has(16)) {
    // Bit 0x80 reads as Managed and 0x40 as Other, so 0x80 alone shows "Managed ".
    BYTE flags = message.U8(5);
    tree.Add(top, Bytes(4, 1), "Cur Hop Limit", "Cur Hop Limit = %u", message.U8(4));
    tree.Add(top, Bytes(5, 1), "Flags", "Flags = 0x%02X(%s%s)", flags, (flags & 0x80) != 0 ? "Managed " : "",
             (flags & 0x40) != 0 ? "Other" : "");
    tree.Add(top, Bytes(6, 2), "Router Lifetime", "Router Lifetime = %u", message.U16(6));
    tree.Add(top, Bytes(8, 4), "Reachable Time", "Reachable Time = %u", message.U32(8));
    tree.Add(top, Bytes(12, 4), "Retrans Timer", "Retrans Timer = %u", message.U32(12));
  } else if ((type == 135 || type == 136 || type == 137) && message.Has(24)) {
    // Only the advertisement has flags at byte 4: 0x80 Router, 0x40 Solicited, 0x20 Override.
    if (type == 136) {
      BYTE flags = message.U8(4);
      tree.Add(top, Bytes(4, 1), "Flags", "Flags = 0x%02X(%s%s%s)", flags, (flags & 0x80) != 0 ? "Router " : "",
               (flags & 0x40) != 0 ? "Solicited " : "", (flags & 0x20) != 0 ? "Override" : "");
    }
    SetKey(tree.Add(top, Bytes(8, 16), "Target Address", "Target Address = %s", AddressAt(message, 8).c_str()),
           kTarget);
    // The redirect's second address needs the full 40 bytes. A 24-byte redirect still shows its
    // target.
    if (type == 137 && message.Has(40)) {
      tree.Add(top, Bytes(24, 16), "Destination Address", "Destination Address = %s", AddressAt(message, 24).c_str());
    }
  } else if ((type == 130 || type == 131 || type == 132) && message.Has(24)) {
    tree.Add(top, Bytes(4, 2), "Maximum Response Delay", "Maximum Response Delay = %u", message.U16(4));
    tree.Add(top, Bytes(8, 16), "Multicast Address", "Multicast Address = %s", AddressAt(message, 8).c_str());
  } else if ((type == 1 || type == 3) && length > 8) {
    tree.Add(top, Bytes(8, length - 8), "Invoking Packet", "Invoking Packet(Length %u)", length - 8);
  }
  // Options start where the fixed fields end: 8 for a router solicitation, 16 for an
  // advertisement, 40 for a redirect. A message shorter than that, for example a 20-byte neighbour
  // solicitation, shows no options. A message of exactly that length shows none either, because
  // the loop does not run.
  DWORD options = OptionsStart(type);
  if (options != 0 && message.Has(options)) DescribeOptions(message, options, tree, top);
}

void DescribeIcmpv6(const Icmpv6Context& icmpv6, FieldTree& tree) {
  const FrameView& message = icmpv6.message;
  BYTE type = message.U8(0);
  WORD checksum = message.U16(2);
  // The top node spans the whole message, and its text is the same as the summary's.
  FieldNode* top = tree.Top(Bytes(0, message.Length()), "ICMPv6: %s", MessageText(message).c_str());
  SetKey(top, kIcmpv6Key);
  SetKey(tree.Add(top, Bytes(0, 1), "Type", "Type = %u(%s)", type, TypeName(type)), kType, type);
  SetKey(tree.Add(top, Bytes(1, 1), "Code", "Code = %u", message.U8(1)), kCode, message.U8(1));
  FieldNode* checksumNode = tree.Add(top, Bytes(2, 2), "Checksum", "Checksum = 0x%04x", checksum);
  SetKey(checksumNode, kChecksum, checksum);
  // Hangs the stored checksum verdict under the checksum node.
  DescribeChecksum(tree, checksumNode, Bytes(2, 2), icmpv6.checksum);
  DescribeBody(message, tree, top);
  // Checked after the body, so a short message keeps whatever nodes it could show. A 6-byte echo
  // request gets type, code and checksum, then "a Echo Request needs 8 bytes, the message has 6".
  DWORD fixed = FixedLength(type);
  if (!message.Has(fixed)) {
    tree.Malformed(top, Bytes(0, message.Length()), "a %s needs %u bytes, the message has %u", TypeName(type), fixed,
                   message.Length());
  }
}

// Answers summary, field tree, child list and key list itself; every other query is forwarded.
int AnswerIcmpv6(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gIcmpv6, SummarizeIcmpv6);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gIcmpv6, DescribeIcmpv6);
    case PA_QUERY_CHILD_PROTOCOLS: return gIcmpv6.children.Answer(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kIcmpv6Keys);
    default: return ForwardQuery(query);
  }
}

}  // namespace

// Registers the four entry points under "ICMPv6" and returns the registration's status.
int RegisterIcmpv6() {
  return Register(gIcmpv6, {BindIcmpv6, AnalyzeEntry<AnalyzeIcmpv6>, FreeContextEntry<Icmpv6Context>,
                            QueryEntry<AnswerIcmpv6>});
}

}  // namespace zv::ipv6decode

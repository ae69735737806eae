// IPv4 (RFC 791): "IP", the header and its options, root of raw IP analyses, with the
// IP-address filter table. Only first fragments are handed on. The header checksum is
// verified; the transport layers ask for the pseudo-header of RFC 793 and RFC 768. Type of service as RFC 791
// and RFC 1349 name its bits; options as RFC 791 section 3.1 defines them (the security
// option's levels included); protocol numbers from ip_protocol_table.cpp.
#include "decoders/tcpipdecode/connection_record.h"
#include "decoders/tcpipdecode/ip_protocol_table.h"
#include "decoders/tcpipdecode/option_walk.h"
#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

// The IP protocol object. BindIp fills its child list, and AnalyzeIp, AnswerSummary and
// AnswerFieldTree are all given this object.
Protocol gIp{"IP", "Internet Protocol(IP)", "IP"};

namespace {

// This is the header length without options. It is also the smallest header length AnalyzeIp
// accepts, so IHL values 0 to 4 are refused.
constexpr DWORD kFixedHeaderLength = 20;
// The 16-bit header checksum sits at this byte. CheckChecksum and the checksum node in DescribeIp
// both use this offset.
constexpr DWORD kChecksumOffset = 10;

constexpr FieldKey kIpKey{"ip", ZV_FIELD_PROTOCOL, "Internet Protocol version 4", nullptr};
constexpr FieldKey kHeaderLength{"ip.hdr_len", ZV_FIELD_UNSIGNED, "Header Length in bytes", nullptr};
constexpr FieldKey kVersion{"ip.version", ZV_FIELD_UNSIGNED, "Version", nullptr};
constexpr FieldKey kTypeOfService{"ip.dsfield", ZV_FIELD_UNSIGNED, "Type of Service byte", nullptr};
constexpr FieldKey kTotalLength{"ip.len", ZV_FIELD_UNSIGNED, "Total Length", nullptr};
constexpr FieldKey kIdentification{"ip.id", ZV_FIELD_UNSIGNED, "Identification", nullptr};
constexpr FieldKey kFlags{"ip.flags", ZV_FIELD_UNSIGNED, "Flags (the three bits as a number, 0-7)", nullptr};
constexpr FieldKey kMoreFragments{"ip.flags.mf", ZV_FIELD_UNSIGNED, "More Fragments (0 or 1)", nullptr};
constexpr FieldKey kDontFragment{"ip.flags.df", ZV_FIELD_UNSIGNED, "Don't Fragment (0 or 1)", nullptr};
constexpr FieldKey kFragmentOffset{"ip.frag_offset", ZV_FIELD_UNSIGNED, "Fragment Offset in 8-byte units",
                                   nullptr};
constexpr FieldKey kTtl{"ip.ttl", ZV_FIELD_UNSIGNED, "Time to Live", nullptr};
constexpr FieldKey kProtocolNumber{"ip.proto", ZV_FIELD_UNSIGNED, "Protocol", nullptr};
constexpr FieldKey kChecksum{"ip.checksum", ZV_FIELD_UNSIGNED, "Header Checksum", nullptr};
constexpr FieldKey kAddress{"ip.addr", ZV_FIELD_IPV4, "Source or Destination Address", nullptr};
constexpr FieldKey kSource{"ip.src", ZV_FIELD_IPV4, "Source Address", &kAddress};
constexpr FieldKey kDestination{"ip.dst", ZV_FIELD_IPV4, "Destination Address", &kAddress};
// Every key above, handed to AnswerFieldKeys for PA_QUERY_FIELD_KEYS. The null entry ends the
// list, and a key left out of it is not part of that answer.
constexpr const FieldKey* kIpKeys[] = {&kIpKey,          &kHeaderLength,  &kVersion,        &kTypeOfService,
                                       &kTotalLength,    &kIdentification, &kFlags,         &kMoreFragments,
                                       &kDontFragment,   &kFragmentOffset, &kTtl,           &kProtocolNumber,
                                       &kChecksum,       &kAddress,        &kSource,        &kDestination,
                                       nullptr};

// A filter table keyed by 4-byte IP addresses. AnswerIp sends the table's own queries to it first,
// and FilterIp tests each packet's two addresses and protocol byte against it.
FilterTable gFilters(ZV_ADDRESS_IP, 4, ZV_IOCTL_IP_FILTER_TABLE, ZV_IOCTL_IP_FILTER_ENABLE);

// Indexed by the top three bits of the type-of-service byte, so every value 0 to 7 has a name. For
// example, 0xA0 >> 5 = 5 selects "CRITIC/ECP".
const char* const kPrecedenceNames[8] = {
    "Routine", "Priority", "Immediate", "Flash", "Flash Override", "CRITIC/ECP", "Internetwork Control",
    "Network Control"};

// Per-packet state that AnalyzeIp fills. The summary, field-tree, filter and pseudo-header queries
// read the copies held here rather than the frame.
struct IpContext {
  LayerContext layer;
  BYTE header[20];      // the fixed header as in the frame
  BYTE options[40];     // the options, optionsLength bytes
  DWORD optionsLength;  // header length - 20
  DWORD payloadLength;  // total length - header length, as the header claims
  // The result of CheckChecksum over the whole header, options included. DescribeChecksum later
  // shows it under the checksum node.
  ChecksumCheck checksum;  // of the header
};

// "Normal Service", or the first type-of-service bit set of 0x10, 0x08, 0x04, 0x02.
const char* TypeOfServiceName(BYTE tos) {
  // Bits are tested from 0x10 downward, so a byte with several set is named by the highest one
  // only. For example, 0x18 gives "Minimize Delay".
  if ((tos & 0x10) != 0) return "Minimize Delay";
  if ((tos & 0x08) != 0) return "Maximize Throughput";
  if ((tos & 0x04) != 0) return "Maximize Reliability";
  if ((tos & 0x02) != 0) return " Minimize Monetary Cost";
  return "Normal Service";
}

// The 13-bit fragment offset.
WORD FragmentOffset(const IpContext& ip) { return FrameView(ip.header).U16(6) & 0x1FFF; }

// The 4 bytes at `offset` of the header, as stored in the frame (network order).
DWORD HeaderAddress(const IpContext& ip, DWORD offset) {
  DWORD address = 0;
  // The bytes are copied rather than read as a number, so the value keeps network order.
  // ReportIpAddresses receives it in that order.
  FrameView(ip.header).Copy(offset, &address, sizeof address);
  return address;  // as stored in the frame
}

// The options.

constexpr DWORD kOptionsStart = kFixedHeaderLength;  // byte of the layer where the options begin
// The bytes a security option needs: type, length, three 2-byte fields and a 3-byte code.
// DescribeSecurity reads up to byte 10.
constexpr DWORD kSecurityLength = 11;

// Indexed by bits 5 and 6 of the option type byte. For example, type 0x44 gives (0x44 >> 5) & 3 =
// 2, which is "debugging and measurement".
const char* const kOptionClassNames[4] = {"control", "reserved for future use", "debugging and measurement",
                                          "reserved for future use"};

struct IpOptionEntry {
  BYTE number;
  const char* name;  // as in "Option - %s" and "Number: %s"
};

// Numbers 5, 6 and every number above 9 have no row, so IpOptionName names them "Unknown".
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

// A linear search over the rows; the first row with an equal number wins. DescribeOption passes
// span.kind here.
const char* IpOptionName(BYTE number) {
  for (const IpOptionEntry& entry : kIpOptionNames) {
    if (entry.number == number) return entry.name;
  }
  return "Unknown";
}

// An exact match on the 16-bit level read from bytes 2 and 3 of the option. Any value not listed
// falls to the default name.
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
  // Offsets are relative to the option. For example, an option at byte 3 of the options has start
  // 23, so Bytes(2, 2) covers layer bytes 25 and 26.
  FieldExtent Bytes(DWORD offset, DWORD count) const { return decoder::Bytes(start + offset, count); }
  // The bits counted here lie within the option's first byte, which this file uses only for the
  // type byte.
  FieldExtent Bits(DWORD firstBit, DWORD count) const { return decoder::Bits(start, firstBit, count); }
};

// Reads fixed offsets 2 to 10 of the option with no checks of its own. DescribeOwnFields calls it
// only once 11 bytes are known to be present.
void DescribeSecurity(const FrameView& option, OptionPlace place, FieldTree& tree, FieldNode* node) {
  WORD level = option.U16(2);
  tree.Add(node, place.Bytes(2, 2), "Security ", "Security: 0x%04X(%s)", level, SecurityLevelName(level));
  tree.Add(node, place.Bytes(4, 2), "Compartments  ", "Compartments: 0x%04X", option.U16(4));
  tree.Add(node, place.Bytes(6, 2), "Handling Restrictions", "Handling Restrictions: 0x%04X", option.U16(6));
  tree.Add(node, place.Bytes(8, 2), "Transmission Control Code", "Transmission Control Code: %02X %02X %02X",
           option.U8(8), option.U8(9), option.U8(10));
}

// Adds nodes past the type and length bytes for kinds 2, 3, 4, 7, 8 and 9. Any other kind gets
// nothing beyond what DescribeOption added.
void DescribeOwnFields(const OptionSpan& span, const FrameView& option, OptionPlace place, FieldTree& tree,
                       FieldNode* node) {
  switch (span.kind) {
    case 2:
      // Both the declared length and the bytes in view must reach 11. A shorter security option
      // keeps only its type and length nodes.
      if (span.length >= kSecurityLength && option.Has(kSecurityLength)) DescribeSecurity(option, place, tree, node);
      break;
    case 3:
    case 4:
    case 7:
    case 9:
      // Route and timestamp options get one opaque node that covers every byte after the type and
      // length bytes.
      tree.Add(node, place.Bytes(2, option.Length() - 2), "Data", "Option Data");
      break;
    case 8:
      // A Stream ID option needs 4 bytes: type, length and the 2-byte ID.
      if (option.Has(4)) {
        WORD stream = option.U16(2);
        tree.Add(node, place.Bytes(2, 2), "Stream ID", "Stream ID = %u(0x%04X)", stream, stream);
      }
      break;
    default: break;
  }
}

// Builds the node for one option: the whole span, then the copied, class and number parts of the
// type byte, then the length byte when there is one, then the fields of the option's kind.
void DescribeOption(const OptionSpan& span, const FrameView& options, FieldTree& tree, FieldNode* top) {
  OptionPlace place{kOptionsStart + span.offset};
  const char* name = IpOptionName(span.kind);
  FieldNode* node = tree.Add(top, place.Bytes(0, span.available), "Option", "Option - %s", name);
  // End of Option List and Nop are single type bytes, so they get no subnodes.
  if (span.kind == 0 || span.kind == 1) return;
  BYTE type = span.typeByte;
  // The copied flag is the top bit, 0x80, of the type byte.
  tree.Add(node, place.Bits(7, 1), "Copied", "Copied: %s:%s", BitString(type, 7, 7, 8).c_str(),
           (type & 0x80) != 0 ? "copied" : "no copied");
  tree.Add(node, place.Bits(5, 2), "Class", "Class: %s:%s", BitString(type, 5, 6, 8).c_str(),
           kOptionClassNames[(type >> 5) & 3]);
  tree.Add(node, place.Bits(0, 5), "Number", "Number: %s", name);
  if (span.hasLength) tree.Add(node, place.Bytes(1, 1), "Length", "Length: %u", span.length);
  // An option the walker marked malformed stops after its type and length nodes.
  if (!span.malformed) DescribeOwnFields(span, span.Bytes(options), place, tree, node);
}

// One node per option, appended to the top node's fields; the options start at byte 20
// of the layer.
void DescribeIpOptions(const FrameView& options, FieldTree& tree, FieldNode* top) {
  // The first lambda gives the walker each option's kind as the low five bits of its type byte;
  // for example, 0x83 gives 3. The second lambda turns every span into a node under top.
  WalkOptions(
      options, [](BYTE type) { return static_cast<BYTE>(type & 0x1F); },
      [&](const OptionSpan& span) { DescribeOption(span, options, tree, top); });
}

// The header and the protocol's entry points.

int BindIp() {
  // Lists the same four protocols that TransportProtocol can choose as IP's children.
  for (const Protocol* child : {&gTcp, &gUdp, &gIcmp, &gIgmp}) gIp.children.Append(child->handle);
  return 0;
}

// Maps the header's protocol byte to a child layer. Only 1, 2, 6 and 17 get one; for any other
// number the payload is not decoded by a child.
PROTOCOL_HANDLE TransportProtocol(BYTE protocol) {
  switch (protocol) {
    case 1: return gIcmp.handle;
    case 2: return gIgmp.handle;
    case 6: return gTcp.handle;
    case 17: return gUdp.handle;
    default: return nullptr;
  }
}

// Checks the header and copies it into a new context, verifies the checksum, then picks a child.
// It hands the datagram to AcceptLayer, with headerLength bytes as this layer's header.
int AnalyzeIp(const LayerInput& input) {
  bool connection = false;
  int status = IsConnectionPacket(connection);
  if (status != PS_SUCCESS) return status;
  if (connection) return PS_INVALID_PACKET;  // the connection monitor's packets are not decoded as IP
  const FrameView& frame = input.bytes;
  // The fixed header must be captured before the IHL and the total length can be read.
  if (!frame.Has(kFixedHeaderLength)) return PS_INVALID_PACKET;
  // IHL counts 32-bit words. For example, a first byte of 0x46 gives 4 * 6 = 24 bytes: the fixed
  // 20 plus 4 bytes of options.
  DWORD headerLength = 4u * (frame.U8(0) & 0x0F);
  DWORD totalLength = frame.U16(2);
  // The options must have been captured; the total length must cover the header.
  if (headerLength < kFixedHeaderLength || !frame.Has(headerLength) || totalLength < headerLength) {
    // For example, IHL 4 gives 16 bytes, and a total length of 20 with IHL 6 does not cover the
    // header. Both are refused before any context is made.
    return PS_INVALID_PACKET;
  }
  // The context is allocated only after every check passes, so a refused packet allocates nothing.
  auto* ip = NewContext<IpContext>();
  if (ip == nullptr) return PS_INSUFFICIENT_MEMORY;
  frame.Copy(0, ip->header);
  ip->optionsLength = headerLength - kFixedHeaderLength;
  // This is between 0 and 40 bytes, because headerLength is 20 to 60 here. It therefore fits the
  // options array.
  frame.Copy(kFixedHeaderLength, ip->options, ip->optionsLength);
  // The total-length check above keeps this from wrapping. The value is what the header claims,
  // not what was captured.
  ip->payloadLength = totalLength - headerLength;
  // The checksum covers headerLength bytes, so the options are included.
  ip->checksum = CheckChecksum(frame, headerLength, kChecksumOffset);
  // A truncated datagram is still decoded; it is only marked malformed.
  if (!frame.Has(totalLength)) MarkMalformed(ip->layer, "the datagram is longer than the bytes captured");
  FrameView header(ip->header);
  // A child is chosen only when the fragment offset is 0, so later fragments stay undecoded above
  // IP. The MF flag is not tested here, so the first fragment of a split datagram still gets its
  // child.
  PROTOCOL_HANDLE child = FragmentOffset(*ip) == 0 ? TransportProtocol(header.U8(9)) : nullptr;
  // The addresses are passed in network order, together with the payload length the header claims.
  ReportIpAddresses(gIp, HeaderAddress(*ip, 12), HeaderAddress(*ip, 16), ip->payloadLength);
  // The datagram ends at its total length (Ethernet pads short frames) or where the
  // capture ended, whichever comes first.
  LayerInput datagram = input;
  datagram.bytes = frame.Slice(0, totalLength);
  // AcceptLayer takes headerLength bytes, options included, as this layer. When there is a child,
  // it begins right after them.
  return AcceptLayer(gIp, ip, datagram, headerLength, child);
}

// Built from the copied header alone. For example, a total length of 60 prints as "Length =
// 60(0x003C)".
void SummarizeIp(const IpContext& ip, SummaryTexts& texts) {
  FrameView header(ip.header);
  texts.Source(IpAddressText(header.U32(12)));
  texts.Destination(IpAddressText(header.U32(16)));
  WORD totalLength = header.U16(2);
  texts.Summary("IP: ID = 0x%04X, Protocol = %s, Length = %u(0x%04X)", header.U16(4), IpProtocolName(header.U8(9)),
                totalLength, totalLength);
  texts.Protocol("IP");
}

// One node covers the whole byte. Beneath it go precedence (bits 5 to 7) and the four TOS bits (1
// to 4); bit 0 gets no node.
void DescribeTypeOfService(FieldTree& tree, FieldNode* top, BYTE tos) {
  FieldNode* service = tree.Add(top, Bytes(1, 1), "Type of Service", "Type of Service = %s", TypeOfServiceName(tos));
  SetKey(service, kTypeOfService, tos);
  // For example, tos 0xB8 gives precedence 5 and TOS bits (0xB8 >> 1) & 0x0F = 0x0C. Its name is
  // "Minimize Delay" because 0x10 is set.
  BYTE precedence = tos >> 5;
  tree.Add(service, Bits(1, 5, 3), "Precedence", "Precedence = %s:0x%02X(%s)", BitString(tos, 5, 7, 8).c_str(),
           precedence, kPrecedenceNames[precedence]);
  tree.Add(service, Bits(1, 1, 4), "TOS", "TOS        = %s:0x%02X(%s)", BitString(tos, 1, 4, 8).c_str(),
           (tos >> 1) & 0x0F, TypeOfServiceName(tos));
}

// The flags are the top three bits of byte 6. For example, byte 6 = 0x40 gives DF = 1, MF = 0 and
// a flags key value of 2.
void DescribeFlags(FieldTree& tree, FieldNode* top, const FrameView& header) {
  BYTE flagsByte = header.U8(6);
  DWORD flags = (header.U16(6) >> 13) & 3;
  FieldNode* node = SetKey(tree.Add(top, Bits(6, 5, 3), "Flags", "Flags = %u(0x%02X)", flags, flags), kFlags,
                           (flagsByte >> 5) & 7);
  SetKey(tree.Add(node, Bits(6, 5, 1), "MF", "MF = %s :%s", BitString(flagsByte, 5, 5, 8).c_str(),
                  (flagsByte & 0x20) != 0 ? "More Fragment in datagram" : "Last Fragment in datagram"),
         kMoreFragments, (flagsByte >> 5) & 1);
  SetKey(tree.Add(node, Bits(6, 6, 1), "DF", "DF = %s :%s", BitString(flagsByte, 6, 6, 8).c_str(),
                  (flagsByte & 0x40) != 0 ? "Don't Fragment" : "May Fragment"),
         kDontFragment, (flagsByte >> 6) & 1);
}

// Builds the field tree in header order from the copied header, giving each node its key. One node
// per option follows at the end.
void DescribeIp(const IpContext& ip, FieldTree& tree) {
  FrameView header(ip.header);
  auto source = IpAddressText(header.U32(12));
  auto destination = IpAddressText(header.U32(16));
  WORD totalLength = header.U16(2);
  WORD identification = header.U16(4);
  const char* protocol = IpProtocolName(header.U8(9));
  FieldNode* top = tree.Top(tree.Header(), "IP: %s --> %s ID = 0x%04X, Protocol = %s, Length = %u(0x%04X)",
                            source.c_str(), destination.c_str(), identification, protocol, totalLength, totalLength);
  SetKey(top, kIpKey);
  // Taken from the layer context rather than the IHL nibble, and shown in bytes; for example, 20
  // for IHL 5.
  DWORD headerLength = ip.layer.headerLength;
  SetKey(tree.Add(top, Bits(0, 0, 4), "Header Length", "Header Length = %u(0x%02x)", headerLength, headerLength),
         kHeaderLength, headerLength);
  SetKey(tree.Add(top, Bits(0, 4, 4), "Version", "Version = 0x%02x", header.U8(0) >> 4), kVersion, header.U8(0) >> 4);
  DescribeTypeOfService(tree, top, header.U8(1));
  SetKey(tree.Add(top, Bytes(2, 2), "Length", "Length = %u(0x%04X)", totalLength, totalLength), kTotalLength,
         totalLength);
  SetKey(tree.Add(top, Bytes(4, 2), "Identification", "Identification = %u(0x%04X)", identification, identification),
         kIdentification, identification);
  DescribeFlags(tree, top, header);
  // Counted in 8-byte units. For example, a value of 185 means the fragment starts at datagram
  // byte 1480.
  WORD fragment = FragmentOffset(ip);
  SetKey(tree.Add(top, Bits(6, 0, 13), "Fragment", "Fragment = %u(0x%02X)", fragment, fragment), kFragmentOffset,
         fragment);
  BYTE ttl = header.U8(8);
  SetKey(tree.Add(top, Bytes(8, 1), "Time to Live", "Time to Live = %u(0x%02X)", ttl, ttl), kTtl, ttl);
  SetKey(tree.Add(top, Bytes(9, 1), "Protocol", "Protocol = %s", protocol), kProtocolNumber, header.U8(9));
  FieldNode* checksum = tree.Add(top, Bytes(kChecksumOffset, 2), "Checksum", "Checksum = 0x%04X", header.U16(10));
  SetKey(checksum, kChecksum, header.U16(10));
  // Adds the result of the check made in AnalyzeIp beneath the checksum node.
  DescribeChecksum(tree, checksum, Bytes(kChecksumOffset, 2), ip.checksum);
  SetKey(tree.Add(top, Bytes(12, 4), "Source Address", "Source Address = %s", source.c_str()), kSource,
         header.U32(12));
  SetKey(tree.Add(top, Bytes(16, 4), "Destination Address", "Destination Address = %s", destination.c_str()),
         kDestination, header.U32(16));
  // The view is cut to optionsLength, so a 20-byte header yields no option nodes.
  DescribeIpOptions(FrameView(ip.options, ip.optionsLength), tree, top);
}

// Points the filter table into the copied header: the source at 12, the destination at 16 and the
// protocol byte at 9. A query without an IP context is refused.
int FilterIp(const Query& query) {
  const auto* ip = query.ContextAs<IpContext>();
  if (ip == nullptr) return PS_INVALID_PARAMETER;
  return gFilters.FilterPacket(query, FilterAddresses{ip->header + 12, ip->header + 16, ip->header[9]});
}

// PA_QUERY_IP_PROTOCOL_NAME: the keyword of the protocol number given in one byte.
int AnswerProtocolName(const Query& query) {
  // Needs at least one input byte and room for one pointer. The answer written is the name's
  // pointer itself.
  if (query.in == nullptr || query.inLength == 0 || query.out == nullptr || query.outLength < sizeof(const char*)) {
    return PS_INVALID_PARAMETER;
  }
  *static_cast<const char**>(query.out) = IpProtocolName(*static_cast<const BYTE*>(query.in));
  query.SetUsed(sizeof(const char*));
  return PS_SUCCESS;
}

// PA_QUERY_IP_PROTOCOL_TABLE: the address of the table's first row.
int AnswerProtocolTable(const Query& query) {
  // The answer is the table's address, one pointer wide.
  if (query.out == nullptr || query.outLength < sizeof(const ZV_IP_PROTOCOL_ENTRY*)) return PS_INVALID_PARAMETER;
  *static_cast<const ZV_IP_PROTOCOL_ENTRY**>(query.out) = kIpProtocolTable;
  query.SetUsed(sizeof(const ZV_IP_PROTOCOL_ENTRY*));
  return PS_SUCCESS;
}

// PA_QUERY_PSEUDO_HEADER (RFC 793 section 3.1, RFC 768): the addresses and the length the
// header gives its payload; only an unfragmented datagram (offset 0, no more fragments)
// holds a whole message.
int AnswerIpPseudoHeader(const Query& query) {
  const auto* ip = query.ContextAs<IpContext>();
  if (ip == nullptr) return PS_INVALID_PARAMETER;
  FrameView header(ip->header);
  PseudoHeader pseudo{};
  pseudo.addressLength = 4;
  header.Copy(12, pseudo.source, 4);
  header.Copy(16, pseudo.destination, 4);
  // This is the header's claimed payload length, not the number of bytes captured.
  pseudo.upperLength = ip->payloadLength;
  // Set to 1 only when the offset is 0 and MF (0x20 of byte 6) is clear. For example, a first
  // fragment with MF set gives 0.
  pseudo.whole = FragmentOffset(*ip) == 0 && (header.U8(6) & 0x20) == 0 ? 1 : 0;
  return AnswerPseudoHeader(query, pseudo);
}

// Filter-table queries are tried before the switch. Any code not listed goes to ForwardQuery.
int AnswerIp(const Query& query) {
  if (FilterTable::Answers(query.code)) return gFilters.Answer(query);
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gIp, SummarizeIp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gIp, DescribeIp);
    case PA_QUERY_FILTER_PACKET: return FilterIp(query);
    case PA_QUERY_CHILD_PROTOCOLS: return gIp.children.Answer(query);
    case PA_QUERY_IP_PROTOCOL_NAME: return AnswerProtocolName(query);
    case PA_QUERY_IP_PROTOCOL_TABLE: return AnswerProtocolTable(query);
    case PA_QUERY_PSEUDO_HEADER: return AnswerIpPseudoHeader(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kIpKeys);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterIp() {
  // The entries free IpContext, the type that AnalyzeIp allocates for each packet.
  return Register(gIp, {BindIp, AnalyzeEntry<AnalyzeIp>, FreeContextEntry<IpContext>, QueryEntry<AnswerIp>});
}

}  // namespace zv::tcpipdecode

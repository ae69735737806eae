// IPv6 (RFC 8200): "IPv6", the fixed header and its extension headers
// (ipv6_extensions.cpp), reached by Ethernet type 0x86DD. Hands the upper layer on to
// TCP, UDP, ICMPv6, IP (RFC 2473 tunnels) and IPv6 itself; only first fragments are
// handed on. Answers its transport layers' pseudo-header query (RFC 8200 section 8.1).
// Traffic class as RFC 2474 and RFC 3168 divide it.
#include "decoders/ipv6decode/ipv6_extensions.h"
#include "decoders/ipv6decode/ipv6decode.h"

namespace zv::ipv6decode {

using namespace zv::decoder;

// Decodes the IPv6 fixed header and walks its extension headers to find the upper-layer protocol
// and where it starts. AnalyzeIpv6 trims the frame to 40 bytes plus the payload length and stores
// the chain WalkExtensions returns. It hands the remainder to IP, TCP, UDP, IPv6 or ICMPv6 only
// when the chain is intact and the packet is not a later fragment. The summary, field-tree and
// pseudo-header queries all read that stored datagram and chain. Until BindIpv6 runs, the TCP, UDP
// and IP handles are null, so those payloads are not handed on.
Protocol gIpv6{"IPv6", "Internet Protocol Version 6(IPv6)", "IPv6"};

namespace {

// The per-frame state kept from analysis for the query handlers.
struct Ipv6Context {
  LayerContext layer;
  FrameView datagram;  // the fixed header up to its payload length, within the frame being analysed
  // The chain is copied into the context, with room for up to 16 headers.
  ExtensionChain chain;
};

// Null until BindIpv6 binds the children by name.
PROTOCOL_HANDLE gTcp = nullptr;
PROTOCOL_HANDLE gUdp = nullptr;
PROTOCOL_HANDLE gIp = nullptr;

int BindIpv6() {
  // Bound first, so IpProtocolName can ask the IP decoder for names.
  BindIpProtocolNames();
  gTcp = gIpv6.children.Bind("TCP");
  gUdp = gIpv6.children.Bind("UDP");
  // ICMPv6 and IPv6 itself live in this library and are appended by handle; the other children are
  // bound by name.
  gIpv6.children.Append(gIcmpv6.handle);
  gIp = gIpv6.children.Bind("IP");
  gIpv6.children.Append(gIpv6.handle);
  return 0;
}

// Maps the final next-header value to a child: 4 to IP, 41 to IPv6, 58 to ICMPv6. Any other value
// gives null, and the payload is left undecoded.
PROTOCOL_HANDLE UpperProtocol(BYTE protocol) {
  switch (protocol) {
    case 4: return gIp;
    case 6: return gTcp;
    case 17: return gUdp;
    case 41: return gIpv6.handle;
    case 58: return gIcmpv6.handle;
    default: return nullptr;
  }
}

FixedText<46> AddressAt(const FrameView& datagram, DWORD offset) {
  BYTE address[16];
  datagram.Copy(offset, address);
  return Ipv6AddressText(address);
}

int AnalyzeIpv6(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  // Needs the 40-byte fixed header and a version nibble of 6; a first byte of 0x60 passes.
  if (!frame.Has(kFixedHeaderLength) || (frame.U8(0) >> 4) != 6) return PS_INVALID_PACKET;
  auto* ipv6 = NewContext<Ipv6Context>();
  if (ipv6 == nullptr) return PS_INSUFFICIENT_MEMORY;
  // The datagram ends at its payload length (Ethernet pads short frames) or where the
  // capture ended, whichever comes first.
  ipv6->datagram = frame.Slice(0, kFixedHeaderLength + frame.U16(4));
  // The walk runs over the trimmed view, so a header reaching past the payload length counts as
  // cut short.
  ipv6->chain = WalkExtensions(ipv6->datagram);
  const ExtensionChain& chain = ipv6->chain;
  // Only a first fragment is handed on. Offset 0 with More Fragments set still passes; any nonzero
  // offset, a header that did not fit, or more than 16 headers stops the handoff.
  bool handOn = chain.cutShort == 0 && chain.tooMany == 0 && chain.fragmentOffset == 0;
  PROTOCOL_HANDLE child = handOn ? UpperProtocol(chain.upperProtocol) : nullptr;
  // The input is copied with its bytes replaced, so the layer is measured against the trimmed
  // datagram and its payload starts after the last extension header.
  LayerInput datagram = input;
  datagram.bytes = ipv6->datagram;
  return AcceptLayer(gIpv6, ipv6, datagram, chain.upperOffset, child);
}

void SummarizeIpv6(const Ipv6Context& ipv6, SummaryTexts& texts) {
  const FrameView& datagram = ipv6.datagram;
  texts.Source(AddressAt(datagram, 8));
  texts.Destination(AddressAt(datagram, 24));
  WORD payloadLength = datagram.U16(4);
  // Uses the protocol after the extension headers, not the fixed header's next header. A
  // hop-by-hop header followed by TCP reads as TCP.
  texts.Summary("IPv6: Next Header = %s, Payload Length = %u", IpProtocolName(ipv6.chain.upperProtocol),
                payloadLength);
  texts.Protocol("IPv6");
}

constexpr FieldKey kIpv6Key{"ipv6", ZV_FIELD_PROTOCOL, "Internet Protocol version 6", nullptr};
constexpr FieldKey kVersion{"ipv6.version", ZV_FIELD_UNSIGNED, "Version", nullptr};
constexpr FieldKey kTrafficClass{"ipv6.tclass", ZV_FIELD_UNSIGNED, "Traffic Class", nullptr};
constexpr FieldKey kFlowLabel{"ipv6.flow", ZV_FIELD_UNSIGNED, "Flow Label", nullptr};
constexpr FieldKey kPayloadLength{"ipv6.plen", ZV_FIELD_UNSIGNED, "Payload Length", nullptr};
constexpr FieldKey kNextHeader{"ipv6.nxt", ZV_FIELD_UNSIGNED, "Next Header of the fixed header", nullptr};
constexpr FieldKey kHopLimit{"ipv6.hlim", ZV_FIELD_UNSIGNED, "Hop Limit", nullptr};
constexpr FieldKey kAddress{"ipv6.addr", ZV_FIELD_IPV6, "Source or Destination Address", nullptr};
constexpr FieldKey kSource{"ipv6.src", ZV_FIELD_IPV6, "Source Address", &kAddress};
constexpr FieldKey kDestination{"ipv6.dst", ZV_FIELD_IPV6, "Destination Address", &kAddress};
constexpr const FieldKey* kIpv6Keys[] = {&kIpv6Key,    &kVersion,  &kTrafficClass, &kFlowLabel,
                                         &kPayloadLength, &kNextHeader, &kHopLimit, &kAddress,
                                         &kSource,     &kDestination, nullptr};

void DescribeFixedHeader(const FrameView& datagram, FieldTree& tree, FieldNode* top) {
  // Traffic class spans bits 4 to 11 of the first word. For a first word of 0x6B80, shifting gives
  // 0x6B8, the cast keeps 0xB8, and that shows as DSCP 46, ECN 0.
  WORD firstWord = datagram.U16(0);
  BYTE trafficClass = static_cast<BYTE>(firstWord >> 4);
  // The flow label is the low 20 bits of the first 32-bit word.
  DWORD flowLabel = datagram.U32(0) & 0xFFFFF;
  WORD payloadLength = datagram.U16(4);
  BYTE next = datagram.U8(6);
  SetKey(tree.Add(top, Bits(0, 4, 4), "Version", "Version = %u", datagram.U8(0) >> 4), kVersion, datagram.U8(0) >> 4);
  // The node spans bytes 0 and 1 because the traffic class straddles them.
  SetKey(tree.Add(top, Bytes(0, 2), "Traffic Class", "Traffic Class = 0x%02X(DSCP %u, ECN %u)", trafficClass,
                  trafficClass >> 2, trafficClass & 3),
         kTrafficClass, trafficClass);
  SetKey(tree.Add(top, Bytes(1, 3), "Flow Label", "Flow Label = 0x%05X", flowLabel), kFlowLabel, flowLabel);
  SetKey(tree.Add(top, Bytes(4, 2), "Payload Length", "Payload Length = %u(0x%04X)", payloadLength, payloadLength),
         kPayloadLength, payloadLength);
  SetKey(tree.Add(top, Bytes(6, 1), "Next Header", "Next Header = %u(%s)", next, IpProtocolName(next)), kNextHeader,
         next);
  SetKey(tree.Add(top, Bytes(7, 1), "Hop Limit", "Hop Limit = %u", datagram.U8(7)), kHopLimit, datagram.U8(7));
  SetKey(tree.Add(top, Bytes(8, 16), "Source Address", "Source Address = %s", AddressAt(datagram, 8).c_str()), kSource);
  SetKey(tree.Add(top, Bytes(24, 16), "Destination Address", "Destination Address = %s",
                  AddressAt(datagram, 24).c_str()),
         kDestination);
}

// When a header is cut short, upperOffset and upperProtocol describe the header that did not fit,
// so the malformed span runs from its start to the datagram end. With too many headers, a
// zero-length span marks where the walk stopped.
void DescribeDamage(const Ipv6Context& ipv6, FieldTree& tree, FieldNode* top) {
  const FrameView& datagram = ipv6.datagram;
  const ExtensionChain& chain = ipv6.chain;
  DWORD claimed = kFixedHeaderLength + datagram.U16(4);
  if (chain.cutShort != 0) {
    tree.Malformed(top, Bytes(chain.upperOffset, datagram.Length() - chain.upperOffset),
                   "the %s at byte %u does not fit in the %u bytes of the datagram",
                   ExtensionHeaderName(chain.upperProtocol), chain.upperOffset, datagram.Length());
  } else if (chain.tooMany != 0) {
    tree.Malformed(top, Bytes(chain.upperOffset, 0), "more than %u extension headers", kMostExtensionHeaders);
  }
  // The datagram was cut at the payload length or the capture end, whichever came first, so a
  // shorter view means a truncated capture. A payload length of 1000 with 200 bytes captured reads
  // "says 1000 bytes, 200 were captured".
  if (datagram.Length() < claimed) {
    tree.Malformed(top, tree.Header(), "the payload length says %u bytes, %u were captured", claimed - kFixedHeaderLength,
                   datagram.Length() - kFixedHeaderLength);
  }
}

void DescribeIpv6(const Ipv6Context& ipv6, FieldTree& tree) {
  const FrameView& datagram = ipv6.datagram;
  FieldNode* top = tree.Top(tree.Header(), "IPv6: %s --> %s Next Header = %s, Payload Length = %u",
                            AddressAt(datagram, 8).c_str(), AddressAt(datagram, 24).c_str(),
                            IpProtocolName(ipv6.chain.upperProtocol), datagram.U16(4));
  SetKey(top, kIpv6Key);
  DescribeFixedHeader(datagram, tree, top);
  DescribeExtensions(datagram, ipv6.chain, tree, top);
  DescribeDamage(ipv6, tree, top);
  // The data node appears only when no child decoded the payload.
  if (tree.PayloadUndecoded()) {
    DWORD payload = ipv6.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "IPv6 Data", "IPv6 Data: Length = %u(0x%X)", payload, payload);
  }
}

// Builds the pseudo-header a transport checksum needs. The source is at byte 8. The destination is
// the last routing address when a routing header still had segments left, otherwise byte 24.
int AnswerIpv6PseudoHeader(const Query& query) {
  const auto* ipv6 = query.ContextAs<Ipv6Context>();
  // A query without an IPv6 context of this layer cannot be answered.
  if (ipv6 == nullptr) return PS_INVALID_PARAMETER;
  const FrameView& datagram = ipv6->datagram;
  PseudoHeader header{};
  header.addressLength = 16;
  datagram.Copy(8, header.source);
  datagram.Copy(ipv6->chain.finalDestinationOffset, header.destination);
  DWORD claimed = kFixedHeaderLength + datagram.U16(4);
  // The upper-layer length comes from the claimed length, not the captured one. With a payload
  // length of 32 and an 8-byte hop-by-hop header, 72 - 48 = 24. A claim that ends before
  // upperOffset gives 0.
  header.upperLength = claimed > ipv6->chain.upperOffset ? claimed - ipv6->chain.upperOffset : 0;
  // For a fragment, the pseudo-header covers only part of the upper-layer data.
  header.whole = ipv6->chain.fragment == 0 ? 1 : 0;
  return AnswerPseudoHeader(query, header);
}

// Beyond the usual queries, only this protocol answers the pseudo-header query.
int AnswerIpv6(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gIpv6, SummarizeIpv6);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gIpv6, DescribeIpv6);
    case PA_QUERY_CHILD_PROTOCOLS: return gIpv6.children.Answer(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kIpv6Keys);
    case PA_QUERY_PSEUDO_HEADER: return AnswerIpv6PseudoHeader(query);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterIpv6() {
  return Register(gIpv6, {BindIpv6, AnalyzeEntry<AnalyzeIpv6>, FreeContextEntry<Ipv6Context>, QueryEntry<AnswerIpv6>});
}

}  // namespace zv::ipv6decode

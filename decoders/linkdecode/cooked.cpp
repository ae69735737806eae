// Linux cooked capture (the tcpdump.org link-layer header types LINKTYPE_LINUX_SLL and
// LINKTYPE_LINUX_SLL2; the packet types and ARPHRD values of the Linux headers
// linux/if_packet.h and linux/if_arp.h): "SLL", the 16-byte header of version 1, and
// "SLL2", the 20-byte header of version 2 with the interface index. Both carry the packet
// type, the link-layer address type, length and address, and a protocol type that hands
// the payload on as an Ethernet type would.
#include <algorithm>

#include "decoders/linkdecode/linkdecode.h"

namespace zv::linkdecode {

using namespace zv::decoder;

namespace {

// Both versions share the code below and differ only by the layout each passes.
Protocol gCooked{"SLL", "Linux Cooked Capture(SLL)", "SLL"};
Protocol gCookedV2{"SLL2", "Linux Cooked Capture Version 2(SLL2)", "SLL2"};

// Addresses of up to 8 bytes fill this field from its start.
constexpr DWORD kAddressBytes = 8;  // the address field's size; shorter addresses are padded

// Where each field lies in one version's header.
struct CookedLayout {
  DWORD headerLength;
  DWORD packetType;
  DWORD packetTypeSize;
  DWORD hardwareType;
  DWORD addressLength;
  DWORD addressLengthSize;
  DWORD address;
  DWORD protocol;
  bool hasInterfaceIndex;  // version 2: reserved bytes at 2, the interface index at 4
};

// Version 1: packet type in 2 bytes at 0, address type at 2, address length in 2 bytes at 4,
// address at 6, protocol at 14; 16 bytes in all.
constexpr CookedLayout kVersion1{16, 0, 2, 2, 4, 2, 6, 14, false};
// Version 2: protocol at 0, reserved at 2, interface index at 4, address type at 8, packet type in
// 1 byte at 10, address length in 1 byte at 11, address at 12; 20 bytes in all.
constexpr CookedLayout kVersion2{20, 10, 1, 8, 11, 1, 12, 0, true};
constexpr DWORD kReservedV2 = 2;
constexpr DWORD kInterfaceIndexV2 = 4;

// Protocol values below this are not Ethernet types (linux/if_ether.h ETH_P_802_3_MIN).
constexpr WORD kFirstEthertype = 0x0600;
constexpr WORD kNovell8023 = 0x0001;  // ETH_P_802_3: an IPX frame without an LLC header
constexpr WORD kLlcFollows = 0x0004;  // ETH_P_802_2
constexpr WORD kNetlink = 824;        // ARPHRD_NETLINK: the protocol is a netlink family

constexpr FieldKey kSll{"sll", ZV_FIELD_PROTOCOL, "Linux Cooked Capture, either version", nullptr};
constexpr FieldKey kPacketType{"sll.pkttype", ZV_FIELD_UNSIGNED, "Packet Type", nullptr};
constexpr FieldKey kHardwareType{"sll.hatype", ZV_FIELD_UNSIGNED, "Link-layer Address Type", nullptr};
constexpr FieldKey kAddressLength{"sll.halen", ZV_FIELD_UNSIGNED, "Link-layer Address Length", nullptr};
constexpr FieldKey kSourceEthernet{"sll.src.eth", ZV_FIELD_HARDWARE, "Source (a 6-byte address)", nullptr};
constexpr FieldKey kSourceIpv4{"sll.src.ipv4", ZV_FIELD_IPV4, "Source (a tunnel's IPv4 address)", nullptr};
constexpr FieldKey kSourceOther{"sll.src.unknown", ZV_FIELD_BYTES, "Source (an address of another size)", nullptr};
constexpr FieldKey kEthertype{"sll.etype", ZV_FIELD_UNSIGNED, "Protocol (an Ethernet type)", nullptr};
constexpr FieldKey kLinuxType{"sll.ltype", ZV_FIELD_UNSIGNED, "Protocol (a Linux protocol below 0x0600)", nullptr};
constexpr FieldKey kInterfaceIndex{"sll.ifindex", ZV_FIELD_UNSIGNED, "Interface Index (version 2)", nullptr};
// The one key list both versions use.
constexpr const FieldKey* kCookedKeys[] = {&kSll,          &kPacketType, &kHardwareType, &kAddressLength,
                                           &kSourceEthernet, &kSourceIpv4, &kSourceOther,  &kEthertype,
                                           &kLinuxType,    &kInterfaceIndex, nullptr};

// Fields decoded once during analysis and read by the summary and field-tree queries.
struct CookedContext {
  LayerContext layer;
  const CookedLayout* layout;
  WORD packetType;
  WORD hardwareType;
  WORD addressLength;  // as the header gives it, may exceed the 8 address bytes
  WORD protocol;
  DWORD interfaceIndex;
  BYTE address[kAddressBytes];
};

// Shared by both versions and bound by whichever binds.
EthertypeDispatch gEthertypeChildren;
EthertypeNames gEthertypeNames;
PROTOCOL_HANDLE gLlc = nullptr;
PROTOCOL_HANDLE gIpx = nullptr;

// The bytes of the address the header holds (its length, at most the field's 8).
DWORD ShownAddressLength(const CookedContext& cooked) {
  // An address length of 6 gives 6; a header claiming 10 gives 8.
  return std::min<DWORD>(cooked.addressLength, kAddressBytes);
}

const char* PacketTypeName(WORD packetType) {
  static const char* const kNames[] = {"To us", "Broadcast", "Multicast", "Other host", "Outgoing"};
  // Values 0 to 4 have names; 5 and above read as "Unknown".
  return packetType < std::size(kNames) ? kNames[packetType] : "Unknown";
}

const char* HardwareTypeName(WORD hardwareType) {
  switch (hardwareType) {
    case 1: return "Ethernet";
    case 6: return "IEEE 802";
    case 24: return "IEEE 1394";
    case 512: return "PPP";
    case 768: return "IPIP tunnel";
    case 772: return "Loopback";
    case 776: return "IPv6-in-IPv4";
    case 778: return "GRE over IP";
    case 801: return "IEEE 802.11";
    case 803: return "IEEE 802.11 with radiotap";
    case kNetlink: return "Netlink";
    case 65534: return "None";
    case 65535: return "Void";
    default: return "Unknown";
  }
}

bool IsEthertype(const CookedContext& cooked) {
  // Netlink packets carry a family number in this field, so even 0x0800 there is not treated as an
  // Ethernet type.
  return cooked.protocol >= kFirstEthertype && cooked.hardwareType != kNetlink;
}

// The order matters: netlink is tested before the small protocol values, so netlink protocol 4
// reads as "Netlink family", not LLC.
const char* ProtocolName(const CookedContext& cooked) {
  if (IsEthertype(cooked)) return gEthertypeNames.Name(cooked.protocol);
  if (cooked.hardwareType == kNetlink) return "Netlink family";
  if (cooked.protocol == kLlcFollows) return "802.2 LLC";
  if (cooked.protocol == kNovell8023) return "Novell 802.3";
  return "Unknown";
}

// Follows the same order as ProtocolName. Netlink and unknown values below 0x0600 are never handed
// on.
PROTOCOL_HANDLE ChildFor(const CookedContext& cooked) {
  if (IsEthertype(cooked)) return gEthertypeChildren.Protocol(cooked.protocol);
  if (cooked.hardwareType == kNetlink) return nullptr;
  if (cooked.protocol == kLlcFollows) return gLlc;
  if (cooked.protocol == kNovell8023) return gIpx;
  return nullptr;
}

// The address as text: a 6-byte address as Ethernet's, others as colon-separated bytes.
FixedText<32> AddressText(const CookedContext& cooked) {
  DWORD length = ShownAddressLength(cooked);
  FixedText<32> text;
  if (length == 6) {
    BYTE six[6];
    std::copy_n(cooked.address, 6, six);
    CopyPlainText(text.text, sizeof text.text, HardwareAddressText(six).c_str());
    return text;
  }
  char* out = text.text;
  for (DWORD i = 0; i < length; ++i) {
    // A size of 4 holds ":XX" and its terminator; the pointer then moves past the text just
    // written, onto that terminator.
    FormatText(out, 4, i == 0 ? "%02X" : ":%02X", cooked.address[i]);
    out += i == 0 ? 2 : 3;
  }
  return text;
}

// The tables both versions share, bound by whichever the host binds (twice is harmless),
// and the version's own child list.
template <Protocol& kSelf>
int BindCooked() {
  // Runs once per version's bind; binding the shared tables again does no harm.
  gEthertypeChildren.Bind();
  gEthertypeNames.Bind();
  gLlc = FindProtocol("LLC");
  gIpx = FindProtocol("IPX");
  for (const char* name : {"IP", "ARP", "RARP", "IPv6", "VLAN", "PPPoE DS", "PPPoE SS", "LLC", "IPX"}) {
    kSelf.children.Bind(name);
  }
  return 0;
}

int AnalyzeCooked(const Protocol& self, const CookedLayout& layout, const LayerInput& input) {
  const FrameView& frame = input.bytes;
  // The full header length is required, so every field below can be read unchecked.
  if (!frame.Has(layout.headerLength)) return PS_INVALID_PACKET;
  auto* cooked = NewContext<CookedContext>();
  if (cooked == nullptr) return PS_INSUFFICIENT_MEMORY;
  cooked->layout = &layout;
  // Version 1 reads 2 bytes at 0, version 2 one byte at 10.
  cooked->packetType = layout.packetTypeSize == 2 ? frame.U16(layout.packetType) : frame.U8(layout.packetType);
  cooked->hardwareType = frame.U16(layout.hardwareType);
  cooked->addressLength =
      layout.addressLengthSize == 2 ? frame.U16(layout.addressLength) : frame.U8(layout.addressLength);
  cooked->protocol = frame.U16(layout.protocol);
  // Version 1 has no interface index, so it is kept as 0.
  cooked->interfaceIndex = layout.hasInterfaceIndex ? frame.U32(kInterfaceIndexV2) : 0;
  // All 8 address bytes are copied, whatever the stated length.
  frame.Copy(layout.address, cooked->address);
  // The child is asked for even when the header fills the frame.
  return AcceptLayer(self, cooked, input, layout.headerLength, ChildFor(*cooked), ChildCall::EvenWithoutPayload);
}

int AnalyzeVersion1(const LayerInput& input) { return AnalyzeCooked(gCooked, kVersion1, input); }
int AnalyzeVersion2(const LayerInput& input) { return AnalyzeCooked(gCookedV2, kVersion2, input); }

void SummarizeCooked(const CookedContext& cooked, SummaryTexts& texts) {
  // No source is shown when the address length is 0.
  if (ShownAddressLength(cooked) != 0) texts.Source(AddressText(cooked));
  const char* version = cooked.layout->hasInterfaceIndex ? "SLL2" : "SLL";
  texts.Summary("%s: %s, Protocol = 0x%04X(%s)", version, PacketTypeName(cooked.packetType), cooked.protocol,
                ProtocolName(cooked));
  texts.Protocol("%s", version);
}

// The Source node covers only the shown length, and the rest of the 8-byte field is listed as
// unused. A 6-byte address gets the Ethernet key and 2 unused bytes. A 4-byte address on a tunnel
// type (768, 776, 778) gets the IPv4 key with its value read from the copied bytes. Anything else
// gets the byte key.
void DescribeAddress(const CookedContext& cooked, FieldNode* top, FieldTree& tree) {
  const CookedLayout& layout = *cooked.layout;
  DWORD length = ShownAddressLength(cooked);
  FixedText<32> text = AddressText(cooked);
  FieldNode* source = tree.Add(top, Bytes(layout.address, length), "Source", "Source = %s", text.c_str());
  if (length == 6) {
    SetKey(source, kSourceEthernet);
  } else if (length == 4 && (cooked.hardwareType == 768 || cooked.hardwareType == 776 || cooked.hardwareType == 778)) {
    SetKey(source, kSourceIpv4, FrameView(cooked.address).U32(0));
  } else {
    SetKey(source, kSourceOther);
  }
  if (length < kAddressBytes) {
    tree.Add(top, Bytes(layout.address + length, kAddressBytes - length), "Unused", "Unused = %u bytes",
             kAddressBytes - length);
  }
}

void DescribeCooked(const CookedContext& cooked, FieldTree& tree) {
  const CookedLayout& layout = *cooked.layout;
  const char* version = layout.hasInterfaceIndex ? "SLL2" : "SLL";
  FieldNode* top = tree.Top(tree.Header(), "%s: %s, Address Type = %u(%s), Protocol = 0x%04X(%s)", version,
                            PacketTypeName(cooked.packetType), cooked.hardwareType,
                            HardwareTypeName(cooked.hardwareType), cooked.protocol, ProtocolName(cooked));
  SetKey(top, kSll);
  FieldNode* protocol = tree.Add(top, Bytes(layout.protocol, 2), "Protocol", "Protocol = 0x%04X(%s)",
                                 cooked.protocol, ProtocolName(cooked));
  // The protocol's key depends on the same test that chooses its child.
  SetKey(protocol, IsEthertype(cooked) ? kEthertype : kLinuxType, cooked.protocol);
  // Only version 2 has the reserved bytes and the interface index.
  if (layout.hasInterfaceIndex) {
    tree.Add(top, Bytes(kReservedV2, 2), "Reserved", "Reserved");
    SetKey(tree.Add(top, Bytes(kInterfaceIndexV2, 4), "Interface Index", "Interface Index = %u",
                    cooked.interfaceIndex),
           kInterfaceIndex, cooked.interfaceIndex);
  }
  SetKey(tree.Add(top, Bytes(layout.packetType, layout.packetTypeSize), "Packet Type", "Packet Type = %u(%s)",
                  cooked.packetType, PacketTypeName(cooked.packetType)),
         kPacketType, cooked.packetType);
  SetKey(tree.Add(top, Bytes(layout.hardwareType, 2), "Link-layer Address Type", "Link-layer Address Type = %u(%s)",
                  cooked.hardwareType, HardwareTypeName(cooked.hardwareType)),
         kHardwareType, cooked.hardwareType);
  SetKey(tree.Add(top, Bytes(layout.addressLength, layout.addressLengthSize), "Link-layer Address Length",
                  "Link-layer Address Length = %u", cooked.addressLength),
         kAddressLength, cooked.addressLength);
  DescribeAddress(cooked, top, tree);
  // The data node appears only when no child decoded the payload.
  if (tree.PayloadUndecoded()) {
    DWORD payload = cooked.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "SLL Data", "SLL Data: Length = %u", payload);
  }
}

// One query handler per version, chosen by the template argument.
template <Protocol& kSelf>
int AnswerCooked(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, kSelf, SummarizeCooked);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, kSelf, DescribeCooked);
    case PA_QUERY_CHILD_PROTOCOLS: return kSelf.children.Answer(query);
    default: return ForwardQuery(query);
  }
}

// Both versions use the same keys; version 1 lists them (a key is listed once).
int AnswerVersion1(const Query& query) {
  // Version 2's handler leaves this query to AnswerCooked, which forwards it.
  if (query.code == PA_QUERY_FIELD_KEYS) return AnswerFieldKeys(query, kCookedKeys);
  return AnswerCooked<gCooked>(query);
}

}  // namespace

// Both versions are registered even if the first fails. The first failure's status is returned,
// otherwise version 2's.
int RegisterCooked() {
  int version1 = Register(gCooked, {BindCooked<gCooked>, AnalyzeEntry<AnalyzeVersion1>,
                                    FreeContextEntry<CookedContext>, QueryEntry<AnswerVersion1>});
  int version2 = Register(gCookedV2, {BindCooked<gCookedV2>, AnalyzeEntry<AnalyzeVersion2>,
                                      FreeContextEntry<CookedContext>, QueryEntry<AnswerCooked<gCookedV2>>});
  return version1 != PS_SUCCESS ? version1 : version2;
}

}  // namespace zv::linkdecode

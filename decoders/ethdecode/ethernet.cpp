// Ethernet (DIX Ethernet version 2.0; IEEE 802.3 clause 3, MAC frame format): "ETHERNET",
// the Ethernet II and 802.3 header, root of every Ethernet analysis, with the
// hardware-address filter table.
#include "decoders/ethdecode/ethdecode.h"

namespace zv::ethdecode {

using namespace zv::decoder;

Protocol gEthernet{"ETHERNET", "Ethernet", "Ethernet"};

namespace {

constexpr DWORD kHeaderLength = 14;

// The keys reach callers only through the null-ended list below, which field-key queries answer
// with.
constexpr FieldKey kEth{"eth", ZV_FIELD_PROTOCOL, "Ethernet", nullptr};
constexpr FieldKey kEthAddr{"eth.addr", ZV_FIELD_HARDWARE, "Source or Destination Address", nullptr};
// Destination and source both name kEthAddr as their last member, tying each to the shared
// source-or-destination key.
constexpr FieldKey kEthDst{"eth.dst", ZV_FIELD_HARDWARE, "Destination Address", &kEthAddr};
constexpr FieldKey kEthSrc{"eth.src", ZV_FIELD_HARDWARE, "Source Address", &kEthAddr};
constexpr FieldKey kEthType{"eth.type", ZV_FIELD_UNSIGNED, "Ethernet Type", nullptr};
constexpr FieldKey kEthLen{"eth.len", ZV_FIELD_UNSIGNED, "IEEE 802.3 Length", nullptr};
constexpr const FieldKey* kEthernetKeys[] = {&kEth, &kEthAddr, &kEthDst, &kEthSrc, &kEthType, &kEthLen, nullptr};

// Holds the header fields copied from the frame; later queries read only this copy.
struct EthernetContext {
  LayerContext layer;
  BYTE is8023;  // 1 when the type/length field is a length
  BYTE destination[6];
  BYTE source[6];
  WORD typeLength;  // host order
};

// Filter table for 6-byte MAC addresses, bound to the two Ethernet filter control codes given
// here.
FilterTable gFilters(ZV_ADDRESS_MAC, 6, ZV_IOCTL_ETHERNET_FILTER_TABLE, ZV_IOCTL_ETHERNET_FILTER_ENABLE);

// Binds the shared type dispatch first. It then fills the child list in order: five protocols by
// name, the LLC handle, then six more by name.
int BindEthernet() {
  gEthertypeChildren.Bind();
  ChildList& children = gEthernet.children;
  for (const char* name : {"IP", "PPPoE SS", "PPPoE DS", "ARP", "RARP"}) children.Bind(name);
  children.Append(gLlc.handle);
  for (const char* name : {"LCP", "PAP", "IPCP", "IPX", "VLAN", "IPv6"}) children.Bind(name);
  return 0;
}

int AnalyzeEthernet(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  // Frames shorter than the 14-byte header are rejected before any context is made.
  if (!frame.Has(kHeaderLength)) return PS_INVALID_PACKET;
  auto* ethernet = NewContext<EthernetContext>();
  if (ethernet == nullptr) return PS_INSUFFICIENT_MEMORY;
  frame.Copy(0, ethernet->destination);
  frame.Copy(6, ethernet->source);
  ethernet->typeLength = frame.U16(12);
  // A value at or below kLargest8023Length is a length, and the frame goes to LLC. A larger value
  // is a type, looked up in the shared dispatch.
  ethernet->is8023 = ethernet->typeLength <= kLargest8023Length ? 1 : 0;
  PROTOCOL_HANDLE child = ethernet->is8023 ? gLlc.handle : gEthertypeChildren.Protocol(ethernet->typeLength);
  // Reports the addresses with the byte count after the header, so a 60-byte frame reports 46.
  ReportMacAddresses(gEthernet, ethernet->source, ethernet->destination, frame.Length() - kHeaderLength);
  return AcceptLayer(gEthernet, ethernet, input, kHeaderLength, child, ChildCall::EvenWithoutPayload);
}

void SummarizeEthernet(const EthernetContext& ethernet, SummaryTexts& texts) {
  texts.Source(HardwareAddressText(ethernet.source));
  texts.Destination(HardwareAddressText(ethernet.destination));
  // Length frames show LLC; all others show the type's name, or Unknown.
  texts.Summary("%s", ethernet.is8023 ? "LLC" : EthertypeName(ethernet.typeLength));
  texts.Protocol("Ethernet");
}

void DescribeEthernet(const EthernetContext& ethernet, FieldTree& tree) {
  auto source = HardwareAddressText(ethernet.source);
  auto destination = HardwareAddressText(ethernet.destination);
  WORD typeLength = ethernet.typeLength;
  // The top line shows the field as a decimal length for 802.3 frames, or otherwise as a hex type
  // with its name.
  FieldNode* top =
      ethernet.is8023
          ? tree.Top(tree.Header(), "ETHERNET: %s --> %s Length = %d", source.c_str(), destination.c_str(),
                     typeLength)
          : tree.Top(tree.Header(), "ETHERNET: %s --> %s ETYPE = 0x%04x,Protocol = %s", source.c_str(),
                     destination.c_str(), typeLength, EthertypeName(typeLength));
  SetKey(top, kEth);
  SetKey(tree.Add(top, Bytes(0, 6), "Destination Address", "Destination Address = %s", destination.c_str()), kEthDst);
  SetKey(tree.Add(top, Bytes(6, 6), "Source Address", "Source Address = %s", source.c_str()), kEthSrc);
  if (ethernet.is8023) {
    // The field node gets kEthLen or kEthType along with the raw field value, following the same
    // branch as the top line.
    SetKey(tree.Add(top, Bytes(12, 2), "Length", "Length = %d(0x%04X)", typeLength, typeLength), kEthLen, typeLength);
  } else {
    SetKey(tree.Add(top, Bytes(12, 2), "Protocol", "Protocol = %s", EthertypeName(typeLength)), kEthType, typeLength);
  }
  // A payload line is added only when the tree reports the payload undecoded; it gives the byte
  // count after the header.
  if (tree.PayloadUndecoded()) {
    DWORD payload = ethernet.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "Ehternet Data", "Ehternet Data. Length = %u(0x%x)", payload, payload);
  }
}

int FilterEthernet(const Query& query) {
  const auto* ethernet = query.ContextAs<EthernetContext>();
  // A query without an Ethernet context is refused before the filter table is consulted.
  if (ethernet == nullptr) return PS_INVALID_PARAMETER;
  return gFilters.FilterPacket(query, FilterAddresses{ethernet->source, ethernet->destination, ethernet->typeLength});
}

// PA_QUERY_ETHERTYPE_NAME: the name of a type given in network order.
int AnswerEthertypeName(const Query& query) {
  FrameView input(static_cast<const BYTE*>(query.in), query.inLength);
  // Needs at least two input bytes and room for one pointer in the output. The answer is a pointer
  // to the table's name rather than a copy, and the used size is set to one pointer.
  if (!input.Has(2) || query.out == nullptr || query.outLength < sizeof(const char*)) return PS_INVALID_PARAMETER;
  *static_cast<const char**>(query.out) = EthertypeName(input.U16(0));
  query.SetUsed(sizeof(const char*));
  return PS_SUCCESS;
}

// PA_QUERY_ETHERTYPE_TABLE: the address of the table's first row.
int AnswerEthertypeTable(const Query& query) {
  // Writes only the table's address; the rows themselves stay in this library.
  if (query.out == nullptr || query.outLength < sizeof(const ZV_ETHERTYPE_ENTRY*)) return PS_INVALID_PARAMETER;
  *static_cast<const ZV_ETHERTYPE_ENTRY**>(query.out) = kEthertypeTable;
  query.SetUsed(sizeof(const ZV_ETHERTYPE_ENTRY*));
  return PS_SUCCESS;
}

int AnswerEthernet(const Query& query) {
  // Filter-table control codes are caught before the switch, so none of them reaches the cases
  // below.
  if (FilterTable::Answers(query.code)) return gFilters.Answer(query);
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gEthernet, SummarizeEthernet);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gEthernet, DescribeEthernet);
    case PA_QUERY_FILTER_PACKET: return FilterEthernet(query);
    case PA_QUERY_CHILD_PROTOCOLS: return gEthernet.children.Answer(query);
    case PA_QUERY_ETHERTYPE_NAME: return AnswerEthertypeName(query);
    case PA_QUERY_ETHERTYPE_TABLE: return AnswerEthertypeTable(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kEthernetKeys);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterEthernet() {
  return Register(gEthernet, {BindEthernet, AnalyzeEntry<AnalyzeEthernet>, FreeContextEntry<EthernetContext>,
                              QueryEntry<AnswerEthernet>});
}

}  // namespace zv::ethdecode

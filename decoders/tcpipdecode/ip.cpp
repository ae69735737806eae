// "IP": the IPv4 header and its options, root of raw IP analyses, with the IP-address
// filter table. Only first fragments are handed on.
#include "decoders/tcpipdecode/ip.h"

#include "decoders/tcpipdecode/connection_record.h"
#include "decoders/tcpipdecode/ip_protocol_table.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

Protocol gIp{"IP", "Internet Protocol(IP)", "IP"};

namespace {

constexpr DWORD kFixedHeaderLength = 20;

FilterTable gFilters(ZV_ADDRESS_IP, 4, ZV_IOCTL_IP_FILTER_TABLE, ZV_IOCTL_IP_FILTER_ENABLE);

const char* const kPrecedenceNames[8] = {
    "Routine", "Priority", "Immediate", "Flash", "Flash Override", "CRITIC/ECP", "Internetwork Control",
    "Network Control"};

int BindIp() {
  for (const Protocol* child : {&gTcp, &gUdp, &gIcmp, &gIgmp}) gIp.children.Append(child->handle);
  return 0;
}

PROTOCOL_HANDLE TransportProtocol(BYTE protocol) {
  switch (protocol) {
    case 1: return gIcmp.handle;
    case 2: return gIgmp.handle;
    case 6: return gTcp.handle;
    case 17: return gUdp.handle;
    default: return nullptr;
  }
}

int AnalyzeIp(const LayerInput& input) {
  bool connection = false;
  int status = IsConnectionPacket(connection);
  if (status != PS_SUCCESS) return status;
  if (connection) return PS_INVALID_PACKET;  // the connection monitor's packets are not decoded as IP
  const FrameView& frame = input.bytes;
  if (!frame.Has(kFixedHeaderLength)) return PS_INVALID_PACKET;
  DWORD headerLength = 4u * (frame.U8(0) & 0x0F);
  DWORD totalLength = frame.U16(2);
  // The options must have been captured; the total length must cover the header.
  if (headerLength < kFixedHeaderLength || !frame.Has(headerLength) || totalLength < headerLength) {
    return PS_INVALID_PACKET;
  }
  auto* ip = NewContext<IpContext>();
  if (ip == nullptr) return PS_INSUFFICIENT_MEMORY;
  frame.Copy(0, ip->header);
  ip->optionsLength = headerLength - kFixedHeaderLength;
  frame.Copy(kFixedHeaderLength, ip->options, ip->optionsLength);
  ip->payloadLength = totalLength - headerLength;
  FrameView header(ip->header);
  PROTOCOL_HANDLE child = FragmentOffset(*ip) == 0 ? TransportProtocol(header.U8(9)) : nullptr;
  ReportIpAddresses(gIp, HeaderAddress(*ip, 12), HeaderAddress(*ip, 16), ip->payloadLength);
  // The datagram ends at its total length (Ethernet pads short frames) or where the
  // capture ended, whichever comes first.
  LayerInput datagram = input;
  datagram.bytes = frame.Slice(0, totalLength);
  return AcceptLayer(gIp, ip, datagram, headerLength, child);
}

void SummarizeIp(const IpContext& ip, SummaryTexts& texts) {
  FrameView header(ip.header);
  texts.Source(IpAddressText(header.U32(12)));
  texts.Destination(IpAddressText(header.U32(16)));
  WORD totalLength = header.U16(2);
  texts.Summary("IP: ID = 0x%04X, Protocol = %s, Length = %u(0x%04X)", header.U16(4), IpProtocolName(header.U8(9)),
                totalLength, totalLength);
  texts.Protocol("IP");
}

void DescribeTypeOfService(FieldTree& tree, FieldNode* top, BYTE tos) {
  FieldNode* service = tree.Add(top, Bytes(1, 1), "Type of Service", "Type of Service = %s", TypeOfServiceName(tos));
  BYTE precedence = tos >> 5;
  tree.Add(service, Bits(1, 5, 3), "Precedence", "Precedence = %s:0x%02X(%s)", BitString(tos, 5, 7, 8).c_str(),
           precedence, kPrecedenceNames[precedence]);
  tree.Add(service, Bits(1, 1, 4), "TOS", "TOS        = %s:0x%02X(%s)", BitString(tos, 1, 4, 8).c_str(),
           (tos >> 1) & 0x0F, TypeOfServiceName(tos));
}

void DescribeFlags(FieldTree& tree, FieldNode* top, const FrameView& header) {
  BYTE flagsByte = header.U8(6);
  DWORD flags = (header.U16(6) >> 13) & 3;
  FieldNode* node = tree.Add(top, Bits(6, 5, 3), "Flags", "Flags = %u(0x%02X)", flags, flags);
  tree.Add(node, Bits(6, 5, 1), "MF", "MF = %s :%s", BitString(flagsByte, 5, 5, 8).c_str(),
           (flagsByte & 0x20) != 0 ? "More Fragment in datagram" : "Last Fragment in datagram");
  tree.Add(node, Bits(6, 6, 1), "DF", "DF = %s :%s", BitString(flagsByte, 6, 6, 8).c_str(),
           (flagsByte & 0x40) != 0 ? "Don't Fragment" : "May Fragment");
}

void DescribeIp(const IpContext& ip, FieldTree& tree) {
  FrameView header(ip.header);
  auto source = IpAddressText(header.U32(12));
  auto destination = IpAddressText(header.U32(16));
  WORD totalLength = header.U16(2);
  WORD identification = header.U16(4);
  const char* protocol = IpProtocolName(header.U8(9));
  FieldNode* top = tree.Top(tree.Header(), "IP: %s --> %s ID = 0x%04X, Protocol = %s, Length = %u(0x%04X)",
                            source.c_str(), destination.c_str(), identification, protocol, totalLength, totalLength);
  DWORD headerLength = ip.layer.headerLength;
  tree.Add(top, Bits(0, 0, 4), "Header Length", "Header Length = %u(0x%02x)", headerLength, headerLength);
  tree.Add(top, Bits(0, 4, 4), "Version", "Version = 0x%02x", header.U8(0) >> 4);
  DescribeTypeOfService(tree, top, header.U8(1));
  tree.Add(top, Bytes(2, 2), "Length", "Length = %u(0x%04X)", totalLength, totalLength);
  tree.Add(top, Bytes(4, 2), "Identification", "Identification = %u(0x%04X)", identification, identification);
  DescribeFlags(tree, top, header);
  WORD fragment = FragmentOffset(ip);
  tree.Add(top, Bits(6, 0, 13), "Fragment", "Fragment = %u(0x%02X)", fragment, fragment);
  BYTE ttl = header.U8(8);
  tree.Add(top, Bytes(8, 1), "Time to Live", "Time to Live = %u(0x%02X)", ttl, ttl);
  tree.Add(top, Bytes(9, 1), "Protocol", "Protocol = %s", protocol);
  tree.Add(top, Bytes(10, 2), "Checksum", "Checksum = 0x%04X", header.U16(10));
  tree.Add(top, Bytes(12, 4), "Source Address", "Source Address = %s", source.c_str());
  tree.Add(top, Bytes(16, 4), "Destination Address", "Destination Address = %s", destination.c_str());
  DescribeIpOptions(FrameView(ip.options, ip.optionsLength), tree, top);
}

int FilterIp(const Query& query) {
  const auto* ip = query.ContextAs<IpContext>();
  if (ip == nullptr) return PS_INVALID_PARAMETER;
  return gFilters.FilterPacket(query, FilterAddresses{ip->header + 12, ip->header + 16, ip->header[9]});
}

// PA_QUERY_IP_PROTOCOL_NAME: the keyword of the protocol number given in one byte.
int AnswerProtocolName(const Query& query) {
  if (query.in == nullptr || query.inLength == 0 || query.out == nullptr || query.outLength < sizeof(const char*)) {
    return PS_INVALID_PARAMETER;
  }
  *static_cast<const char**>(query.out) = IpProtocolName(*static_cast<const BYTE*>(query.in));
  query.SetUsed(sizeof(const char*));
  return PS_SUCCESS;
}

// PA_QUERY_IP_PROTOCOL_TABLE: the address of the table's first row.
int AnswerProtocolTable(const Query& query) {
  if (query.out == nullptr || query.outLength < sizeof(const ZV_IP_PROTOCOL_ENTRY*)) return PS_INVALID_PARAMETER;
  *static_cast<const ZV_IP_PROTOCOL_ENTRY**>(query.out) = kIpProtocolTable;
  query.SetUsed(sizeof(const ZV_IP_PROTOCOL_ENTRY*));
  return PS_SUCCESS;
}

int AnswerIp(const Query& query) {
  if (FilterTable::Answers(query.code)) return gFilters.Answer(query);
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gIp, SummarizeIp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gIp, DescribeIp);
    case PA_QUERY_FILTER_PACKET: return FilterIp(query);
    case PA_QUERY_CHILD_PROTOCOLS: return gIp.children.Answer(query);
    case PA_QUERY_IP_PROTOCOL_NAME: return AnswerProtocolName(query);
    case PA_QUERY_IP_PROTOCOL_TABLE: return AnswerProtocolTable(query);
    default: return ForwardQuery(query);
  }
}

}  // namespace

const char* TypeOfServiceName(BYTE tos) {
  if ((tos & 0x10) != 0) return "Minimize Delay";
  if ((tos & 0x08) != 0) return "Maximize Throughput";
  if ((tos & 0x04) != 0) return "Maximize Reliability";
  if ((tos & 0x02) != 0) return " Minimize Monetary Cost";
  return "Normal Service";
}

WORD FragmentOffset(const IpContext& ip) { return FrameView(ip.header).U16(6) & 0x1FFF; }

DWORD HeaderAddress(const IpContext& ip, DWORD offset) {
  DWORD address = 0;
  FrameView(ip.header).Copy(offset, &address, sizeof address);
  return address;  // as stored in the frame
}

int RegisterIp() {
  return Register(gIp, {BindIp, AnalyzeEntry<AnalyzeIp>, FreeContextEntry<IpContext>, QueryEntry<AnswerIp>});
}

}  // namespace zv::tcpipdecode

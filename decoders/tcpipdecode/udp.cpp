// UDP (RFC 768): "UDP", the header, its checksum verified over the IPv4 or IPv6
// pseudo-header (RFC 8200 section 8.1), port names and the protocols bound to ports; root of
// the connection monitor's UDP packets (ZV_MEDIUM_CONNECTION_UDP).
#include <cstring>

#include "decoders/tcpipdecode/connection_record.h"
#include "decoders/tcpipdecode/port_list.h"
#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

// The protocol object that every entry point below registers with, reports through and binds
// children to.
Protocol gUdp{"UDP", "User Datagram Protocol(UDP)", "UDP"};

namespace {

// The fixed UDP header. AnalyzeDatagram rejects frames with fewer captured bytes.
constexpr DWORD kHeaderLength = 8;
// The IP protocol number passed to the pseudo-header checksum check.
constexpr BYTE kUdpProtocolNumber = 17;
constexpr DWORD kChecksumOffset = 6;

// One is allocated per analysed packet and handed to AcceptLayer. The connection field selects
// whether the record, or the header and checksum, describe the packet in the summary and the field
// tree.
struct UdpContext {
  LayerContext layer;
  BYTE connection;          // 1 for a packet the connection monitor delivered
  ConnectionRecord record;  // connection packets only
  BYTE header[8];           // ordinary frames: the header as in the frame
  ChecksumCheck checksum;   // over the network layer's pseudo-header
};

// The child list: HTTP, FTP, FTP-DATA, SMTP, POP3, DNS, empty handles included.
int BindUdp() {
  LoadPortList();
  BindChildPort(gUdp, kTransportUdp, 80, FindProtocol("HTTP"));
  BindChildPort(gUdp, kTransportUdp, 21, FindProtocol("FTP"));
  BindChildPort(gUdp, kTransportUdp, 20, FindProtocol("FTP-DATA"));
  BindChildPort(gUdp, kTransportUdp, 25, gSmtp.handle);
  BindChildPort(gUdp, kTransportUdp, 110, gPop3.handle);
  BindChildPort(gUdp, kTransportUdp, 53, FindProtocol("DNS"));
  return 0;
}

int AnalyzeDatagram(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  // Fewer than 8 captured bytes makes the packet invalid before any context is allocated.
  if (!frame.Has(kHeaderLength)) return PS_INVALID_PACKET;
  auto* udp = NewContext<UdpContext>();
  if (udp == nullptr) return PS_INSUFFICIENT_MEMORY;
  // The header is copied so that later summary and field-tree queries read it from the context,
  // not from the frame.
  frame.Copy(0, udp->header);
  udp->checksum = CheckTransportChecksum(input, kUdpProtocolNumber, kChecksumOffset, true);
  // The child is looked up from the source and destination ports read from the frame; the raw
  // copies below go only to ReportPorts.
  PROTOCOL_HANDLE child = BoundProtocol(frame.U16(0), frame.U16(2), kTransportUdp);
  WORD ports[2];  // as stored in the frame
  std::memcpy(ports, udp->header, sizeof ports);
  // The payload is what was captured after the header; the length field is only shown.
  ReportPorts(gUdp, ports[0], ports[1], frame.Length() - kHeaderLength);
  return AcceptLayer(gUdp, udp, input, kHeaderLength, child);
}

int AnalyzeConnectionPacket(const LayerInput& input) {
  ConnectionRecord record{};
  LayerInput payload = input;
  // ReadConnectionRecord splits the input into the record and the payload after it. A failed read
  // is invalid, and nothing is allocated.
  if (!ReadConnectionRecord(input.bytes, record, payload.bytes)) return PS_INVALID_PACKET;
  auto* udp = NewContext<UdpContext>();
  if (udp == nullptr) return PS_INSUFFICIENT_MEMORY;
  udp->connection = 1;
  udp->record = record;
  // Connection packets have no UDP header, so the child is found from the record's local and
  // remote ports, and the layer consumes zero bytes.
  PROTOCOL_HANDLE child = BoundProtocol(record.localPort, record.remotePort, kTransportUdp);
  return AcceptLayer(gUdp, udp, payload, 0, child);
}

int AnalyzeUdp(const LayerInput& input) {
  bool connection = false;
  // A failing status from IsConnectionPacket is returned as it is, before either path runs.
  int status = IsConnectionPacket(connection);
  if (status != PS_SUCCESS) return status;
  return connection ? AnalyzeConnectionPacket(input) : AnalyzeDatagram(input);
}

void SummarizeUdp(const UdpContext& udp, SummaryTexts& texts) {
  // Connection packets show address:port ends taken from the record. Ordinary datagrams append
  // their ports to the source and destination texts and summarise the header.
  if (udp.connection != 0) {
    const ConnectionRecord& record = udp.record;
    texts.Source("%s:%u", IpAddressText(record.localAddress).c_str(), record.localPort);
    texts.Destination("%s:%u", IpAddressText(record.remoteAddress).c_str(), record.remotePort);
    texts.Summary("UDP: Source port = %u, Destination port = %u ", record.localPort, record.remotePort);
  } else {
    FrameView header(udp.header);
    WORD source = header.U16(0);
    WORD destination = header.U16(2);
    WORD length = header.U16(4);
    texts.AppendPortToSource(source);
    texts.AppendPortToDestination(destination);
    // The summary shows the length field, for example len = 36(0x0024), not the captured length.
    texts.Summary("UDP: src = %u, dst = %u, len = %u(0x%04X)", source, destination, length, length);
  }
  texts.Protocol("UDP");
}

// The source and destination port keys name kPort as their last member, linking both to the shared
// port key. kUdpKeys ends with nullptr for AnswerFieldKeys.
constexpr FieldKey kUdpKey{"udp", ZV_FIELD_PROTOCOL, "User Datagram Protocol", nullptr};
constexpr FieldKey kPort{"udp.port", ZV_FIELD_UNSIGNED, "Source or Destination Port", nullptr};
constexpr FieldKey kSourcePort{"udp.srcport", ZV_FIELD_UNSIGNED, "Source Port", &kPort};
constexpr FieldKey kDestinationPort{"udp.dstport", ZV_FIELD_UNSIGNED, "Destination Port", &kPort};
constexpr FieldKey kLength{"udp.length", ZV_FIELD_UNSIGNED, "Length", nullptr};
constexpr FieldKey kChecksum{"udp.checksum", ZV_FIELD_UNSIGNED, "Checksum", nullptr};
constexpr FieldKey kDatagramData{"udp.payload", ZV_FIELD_BYTES, "Datagram data no decoder took", nullptr};
constexpr const FieldKey* kUdpKeys[] = {&kUdpKey,   &kPort,     &kSourcePort,   &kDestinationPort,
                                        &kLength,   &kChecksum, &kDatagramData, nullptr};

void DescribeDatagram(const UdpContext& udp, FieldTree& tree) {
  FrameView header(udp.header);
  WORD source = header.U16(0);
  WORD destination = header.U16(2);
  WORD length = header.U16(4);
  WORD checksum = header.U16(6);
  // Every field is read from the stored header copy, whose offsets match the frame's first 8
  // bytes.
  FieldNode* top = tree.Top(tree.Header(), "UDP: src = %u, dst = %u, len = %u(0x%04X)", source, destination, length,
                            length);
  SetKey(top, kUdpKey);
  SetKey(tree.Add(top, Bytes(0, 2), "Source Port", "Source Port = %u(%s) ", source, PortKeyword(source, kTransportUdp)),
         kSourcePort, source);
  SetKey(tree.Add(top, Bytes(2, 2), "Destination Port", "Destination Port = %u(%s)", destination,
                  PortKeyword(destination, kTransportUdp)),
         kDestinationPort, destination);
  SetKey(tree.Add(top, Bytes(4, 2), "Length", "Length = %u(0x%04X)", length, length), kLength, length);
  FieldNode* checksumNode = tree.Add(top, Bytes(6, 2), "Checksum", "Checksum = %u(0x%04X)", checksum, checksum);
  SetKey(checksumNode, kChecksum, checksum);
  // The verification result computed at analysis time is attached under the checksum node.
  DescribeChecksum(tree, checksumNode, Bytes(kChecksumOffset, 2), udp.checksum);
  // The data node uses the length field, not the captured length, and appears only when no child
  // took the payload. With length 36 it covers bytes 8 to 35, which is 28 bytes; a length of 8 or
  // less adds nothing.
  if (!udp.layer.HasChild() && length > kHeaderLength) {
    DWORD data = length - kHeaderLength;
    SetKey(tree.Add(top, Bytes(kHeaderLength, data), "UDP Data", "UDP Data length = %u(0x%04X)", data, data),
           kDatagramData);
  }
}

void DescribeConnectionPacket(const UdpContext& udp, FieldTree& tree) {
  ConnectionEnds ends = OrderedEnds(udp.record);
  // The top node spans the whole layer and lists the two ends in the order OrderedEnds gives.
  SetKey(tree.Top(Bytes(0, udp.layer.length), "UDP: Source = %s:%u, Destination = %s:%u", ends.firstAddress.c_str(),
                  ends.firstPort, ends.secondAddress.c_str(), ends.secondPort),
         kUdpKey);
  tree.PlaceChildUnderTop();
}

void DescribeUdp(const UdpContext& udp, FieldTree& tree) {
  if (udp.connection != 0) {
    DescribeConnectionPacket(udp, tree);
  } else {
    DescribeDatagram(udp, tree);
  }
}

// Query codes not handled here are passed to ForwardQuery.
int AnswerUdp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gUdp, SummarizeUdp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gUdp, DescribeUdp);
    case PA_QUERY_CHILD_PROTOCOLS: return gUdp.children.Answer(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kUdpKeys);
    case PA_QUERY_BIND_PORT: return AnswerBindPort(query, gUdp, kTransportUdp);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterUdp() {
  // Registers the bind, analyse, free and query entries for gUdp. The library's load entry ignores
  // the returned status.
  return Register(gUdp, {BindUdp, AnalyzeEntry<AnalyzeUdp>, FreeContextEntry<UdpContext>, QueryEntry<AnswerUdp>});
}

}  // namespace zv::tcpipdecode

// "TCP": the TCP header and its options, port names and the protocols bound to ports;
// root of the connection monitor's TCP packets (medium 16).
#include "decoders/tcpipdecode/tcp.h"

#include <cstring>

#include "decoders/tcpipdecode/port_list.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

Protocol gTcp{"TCP", "Transmission Control Protocol(TCP)", "TCP"};

namespace {

constexpr DWORD kFixedHeaderLength = 20;

// The child list: HTTP, FTP, FTP-DATA, SMTP, POP3, empty handles included.
int BindTcp() {
  LoadPortList();
  BindChildPort(gTcp, kTransportTcp, 80, FindProtocol("HTTP"));
  BindChildPort(gTcp, kTransportTcp, 21, FindProtocol("FTP"));
  BindChildPort(gTcp, kTransportTcp, 20, FindProtocol("FTP-DATA"));
  BindChildPort(gTcp, kTransportTcp, 25, gSmtp.handle);
  BindChildPort(gTcp, kTransportTcp, 110, gPop3.handle);
  return 0;
}

int AnalyzeSegment(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(kFixedHeaderLength)) return PS_INVALID_PACKET;
  DWORD headerLength = 4u * (frame.U8(12) >> 4);
  // A header longer than the captured bytes is refused like a short one.
  if (headerLength < kFixedHeaderLength || !frame.Has(headerLength)) return PS_INVALID_PACKET;
  auto* tcp = NewContext<TcpContext>();
  if (tcp == nullptr) return PS_INSUFFICIENT_MEMORY;
  frame.Copy(0, tcp->header);
  tcp->optionsLength = headerLength - kFixedHeaderLength;
  frame.Copy(kFixedHeaderLength, tcp->options, tcp->optionsLength);
  PROTOCOL_HANDLE child = BoundProtocol(frame.U16(0), frame.U16(2), kTransportTcp);
  WORD ports[2];  // as stored in the frame
  std::memcpy(ports, tcp->header, sizeof ports);
  ReportPorts(gTcp, ports[0], ports[1], frame.Length() - headerLength);
  return AcceptLayer(gTcp, tcp, input, headerLength, child);
}

int AnalyzeConnectionPacket(const LayerInput& input) {
  ConnectionRecord record{};
  LayerInput payload = input;
  if (!ReadConnectionRecord(input.bytes, record, payload.bytes)) return PS_INVALID_PACKET;
  auto* tcp = NewContext<TcpContext>();
  if (tcp == nullptr) return PS_INSUFFICIENT_MEMORY;
  tcp->connection = 1;
  tcp->record = record;
  PROTOCOL_HANDLE child = BoundProtocol(record.localPort, record.remotePort, kTransportTcp);
  return AcceptLayer(gTcp, tcp, payload, 0, child);
}

int AnalyzeTcp(const LayerInput& input) {
  bool connection = false;
  int status = IsConnectionPacket(connection);
  if (status != PS_SUCCESS) return status;
  return connection ? AnalyzeConnectionPacket(input) : AnalyzeSegment(input);
}

void SummarizeTcp(const TcpContext& tcp, SummaryTexts& texts) {
  if (tcp.connection != 0) {
    const ConnectionRecord& record = tcp.record;
    texts.Source("%s:%u", IpAddressText(record.localAddress).c_str(), record.localPort);
    texts.Destination("%s:%u", IpAddressText(record.remoteAddress).c_str(), record.remotePort);
    texts.Summary("TCP: Source port = %u, Destination port = %u ", record.localPort, record.remotePort);
  } else {
    FrameView header(tcp.header);
    WORD source = header.U16(0);
    WORD destination = header.U16(2);
    texts.AppendToSource(":%u", source);
    texts.AppendToDestination(":%u", destination);
    texts.Summary("TCP: src = %u, dst = %u, ack = 0X%08X %s", source, destination, header.U32(8),
                  TcpFlagsText(header.U8(13)).c_str());
  }
  texts.Protocol("TCP");
}

struct FlagMeaning {
  const char* name;
  const char* set;
  const char* clear;
};

// Bits 5 down to 0 of the flags byte, as the tree lists them.
const FlagMeaning kFlagMeanings[6] = {
    {"URG", "Urgent Pointer field significant", "Urgent Pointer field no significant"},
    {"ACK", "Acknowledgment field significant", "Acknowledgment field no significant"},
    {"PUSH", "Push Function", "No Push Function"},
    {"RESET", "Reset", "No Reset"},
    {"SYN", "Synchronize sequence numbers", "No Synchronize"},
    {"FIN", "No more data from sender", "No Fin"},
};

void DescribeFlags(FieldTree& tree, FieldNode* top, BYTE flags) {
  FieldNode* node = tree.Add(top, Bits(13, 0, 6), "Flags", "Flags = 0x%02X %s", flags, TcpFlagsText(flags).c_str());
  for (DWORD i = 0; i < 6; ++i) {
    DWORD bit = 5 - i;
    const FlagMeaning& meaning = kFlagMeanings[i];
    tree.Add(node, Bits(13, bit, 1), meaning.name, "%s : %s", BitString(flags, bit, bit, 8).c_str(),
             ((flags >> bit) & 1) != 0 ? meaning.set : meaning.clear);
  }
}

void DescribeSegment(const TcpContext& tcp, FieldTree& tree) {
  FrameView header(tcp.header);
  WORD source = header.U16(0);
  WORD destination = header.U16(2);
  DWORD sequence = header.U32(4);
  DWORD acknowledgment = header.U32(8);
  BYTE flags = header.U8(13);
  auto flagsText = TcpFlagsText(flags);
  FieldNode* top = tree.Top(tree.Header(), "TCP: src = %u, dst = %u, ack = 0x%08X, %s", source, destination,
                            acknowledgment, flagsText.c_str());
  tree.Add(top, Bytes(0, 2), "Source Port", "Source Port = %u(%s) ", source, PortKeyword(source, kTransportTcp));
  tree.Add(top, Bytes(2, 2), "Destination Port", "Destination Port = %u(%s)", destination,
           PortKeyword(destination, kTransportTcp));
  tree.Add(top, Bytes(4, 4), "Sequence Number", "Sequence Number = %u(0x%08X)", sequence, sequence);
  tree.Add(top, Bytes(8, 4), "Acknowledgment Number", "Acknowledgment Number = %u(0x%08X)", acknowledgment,
           acknowledgment);
  DWORD headerLength = tcp.layer.headerLength;
  tree.Add(top, Bits(12, 4, 4), "Data Offset", "Data Offset = %u(0x%X)", headerLength, headerLength);
  DescribeFlags(tree, top, flags);
  WORD window = header.U16(14);
  tree.Add(top, Bytes(14, 2), "Window", "Window               = %u(0x%04X)", window, window);
  tree.Add(top, Bytes(16, 2), "Checksum", "Checksum             = 0x%04X", header.U16(16));
  tree.Add(top, Bytes(18, 2), "Urgent Pointer", "Urgent Pointer       = 0x%04X", header.U16(18));
  DescribeTcpOptions(FrameView(tcp.options, tcp.optionsLength), tree, top);
  if (tree.PayloadUndecoded()) {
    DWORD payload = tcp.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "TCP Data", "TCP Data length = %u(0x%04X)", payload, payload);
  }
}

void DescribeConnectionPacket(const TcpContext& tcp, FieldTree& tree) {
  ConnectionEnds ends = OrderedEnds(tcp.record);
  tree.Top(Bytes(0, tcp.layer.length), "TCP: Source = %s:%u, Destination = %s:%u", ends.firstAddress.c_str(),
           ends.firstPort, ends.secondAddress.c_str(), ends.secondPort);
  tree.PlaceChildUnderTop();
}

void DescribeTcp(const TcpContext& tcp, FieldTree& tree) {
  if (tcp.connection != 0) {
    DescribeConnectionPacket(tcp, tree);
  } else {
    DescribeSegment(tcp, tree);
  }
}

int AnswerTcp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gTcp, SummarizeTcp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gTcp, DescribeTcp);
    case PA_QUERY_CHILD_PROTOCOLS: return gTcp.children.Answer(query);
    case PA_QUERY_BIND_PORT: return AnswerBindPort(query, gTcp, kTransportTcp);
    default: return ForwardQuery(query);
  }
}

}  // namespace

FixedText<32> TcpFlagsText(BYTE flags) {
  static const char* const kNames[6] = {"FIN", "SYN", "RST", "PSH", "ACK", "URG"};
  FixedText<32> text;
  size_t length = 0;
  for (DWORD bit = 0; bit < 6; ++bit) {
    if (((flags >> bit) & 1) == 0) continue;
    FormatText(text.text + length, sizeof text.text - length, "%s ", kNames[bit]);
    length += std::strlen(kNames[bit]) + 1;
  }
  return text;
}

int RegisterTcp() {
  return Register(gTcp, {BindTcp, AnalyzeEntry<AnalyzeTcp>, FreeContextEntry<TcpContext>, QueryEntry<AnswerTcp>});
}

}  // namespace zv::tcpipdecode

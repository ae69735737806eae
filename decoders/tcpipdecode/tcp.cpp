// TCP (RFC 793): "TCP", the header and its options, its checksum verified over the IPv4
// or IPv6 pseudo-header (RFC 8200 section 8.1), port names and the protocols bound to
// ports; root of the connection monitor's TCP packets (ZV_MEDIUM_CONNECTION_TCP).
// Options: end of list, no operation and maximum segment size (RFC 793), window scale
// and timestamps (RFC 1323), SACK (RFC 2018), echo and echo reply (RFC 1072), partial
// order (RFC 1693), connection count (RFC 1644), alternate checksum (RFC 1146), MD5
// signature (RFC 2385); other kinds are named after the IANA TCP option kind registry.
#include <cstring>

#include "decoders/tcpipdecode/connection_record.h"
#include "decoders/tcpipdecode/option_walk.h"
#include "decoders/tcpipdecode/port_list.h"
#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

// The protocol object that every entry point reports to. Its children list is filled by BindTcp at
// binding time and by each PA_QUERY_BIND_PORT.
Protocol gTcp{"TCP", "Transmission Control Protocol(TCP)", "TCP"};

namespace {

// The header without options. It is also the smallest length the data offset may give (5 × 4
// bytes); a smaller one is refused.
constexpr DWORD kFixedHeaderLength = 20;
// TCP's IP protocol number, which goes into the pseudo-header when the checksum is verified.
constexpr BYTE kTcpProtocolNumber = 6;
constexpr DWORD kChecksumOffset = 16;

// Created by NewContext for each analysed packet and released through
// FreeContextEntry<TcpContext>. `connection` decides whether the summary and tree read `record` or
// the copied header and options.
struct TcpContext {
  LayerContext layer;
  BYTE connection;          // 1 for a packet the connection monitor delivered
  ConnectionRecord record;  // connection packets only
  BYTE header[20];          // ordinary frames: the fixed header as in the frame
  // At most 40 bytes: the 4-bit data offset allows at most 15 × 4 = 60 header bytes, 20 of them
  // fixed.
  BYTE options[40];
  DWORD optionsLength;
  ChecksumCheck checksum;  // over the network layer's pseudo-header
};

// The names of the flags set among bits 0 to 5, lowest bit first, each followed by a space.
FixedText<32> TcpFlagsText(BYTE flags) {
  // `length` tracks where the next name goes. Each name is three letters plus a space, so all six
  // set take 24 characters, within the 32 bytes. Example: flags 0x12 give "SYN ACK ".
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

// The options.

constexpr DWORD kOptionsStart = kFixedHeaderLength;  // byte of the layer where the options begin

// Documents named in the nodes' secondary text.
constexpr const char* kSackReference = "RFC 2018: TCP Selective Acknowledgment Options";
constexpr const char* kAlternateChecksumReference = "RFC 1146: TCP Alternate Checksum Options";
constexpr const char* kMd5Reference = "RFC 2385: Protection of BGP Sessions via the TCP MD5 Signature Option";
constexpr const char* kOptionKindsReference = "IANA registry: TCP Option Kind Numbers";

// Selects which fields DescribeOwnFields adds below an option's Number and Length nodes.
enum class OwnFields {
  None,
  MaximumSegmentSize,
  WindowScale,
  LengthOnly,  // "<label>: %u(0x%08X)" with the data length
  Timestamps,
  PartialOrderProfile,
  ConnectionCount,
  AlternateChecksum,
};

struct TcpOptionKind {
  BYTE kind;
  const char* name;        // as in "Option: %s" and "Number: %s"
  OwnFields fields;
  const char* fieldName;   // the own field's name, for the fields that have one
  const char* fieldLabel;  // the own field's text before the value
  const char* reference;   // of the own field, or empty
};

// Kinds absent from the table, such as 16 to 18 or anything above 19, are shown as "Unknown" with
// the IANA registry as reference.
const TcpOptionKind kTcpOptionKinds[] = {
    {0, "End of Option List", OwnFields::None, "", "", nullptr},
    {1, "Nop", OwnFields::None, "", "", nullptr},
    {2, "Maximum Segment Size", OwnFields::MaximumSegmentSize, "Maximum Segment Size", "", nullptr},
    {3, "Window Scale Option (WSopt)", OwnFields::WindowScale, "SHIFT.CNT", "", nullptr},
    {4, "Sack-Permitted Option", OwnFields::None, "", "", nullptr},
    {5, "Sack Option Format", OwnFields::LengthOnly, "Sack Option Format", "Sack Option Format Data", kSackReference},
    {6, "Echo", OwnFields::LengthOnly, "Echo", "Echo Data", nullptr},
    {7, "Echo Reply Option", OwnFields::LengthOnly, "Echo Reply", "Echo Reply", nullptr},
    {8, "Timestamps Option (TSopt)", OwnFields::Timestamps, "", "", nullptr},
    {9, "Partial Order Connection Permitted", OwnFields::None, "", "", nullptr},
    {10, "POC service profile Option", OwnFields::PartialOrderProfile, "", "", nullptr},
    {11, "Connection Count", OwnFields::ConnectionCount, "Connection Count", "", nullptr},
    {12, "Connection Count(New)", OwnFields::ConnectionCount, "Connection Count", "", nullptr},
    {13, "Connection Count(Echo)", OwnFields::ConnectionCount, "Connection Count", "", nullptr},
    {14, "Alternate Checksum Option", OwnFields::AlternateChecksum, "Checksum", "", kAlternateChecksumReference},
    {15, "Alternate Checksum Data Option", OwnFields::LengthOnly, "Alternate Checksum Data",
     "Alternate Checksum Data", nullptr},
    {19, "MD5 Signature Option", OwnFields::LengthOnly, "MD5 Signature Data", "MD5 Signature Data", kMd5Reference},
};

// A linear search of the table. It returns null for a kind the table lacks, and the caller then
// falls back to the numeric "Unknown" text.
const TcpOptionKind* FindKind(BYTE kind) {
  for (const TcpOptionKind& entry : kTcpOptionKinds) {
    if (entry.kind == kind) return &entry;
  }
  return nullptr;
}

const char* AlternateChecksumName(BYTE algorithm) {
  switch (algorithm) {
    case 0: return "TCP checksum";
    case 1: return "8-bit  Fletcher's algorithm";
    case 2: return "16-bit Fletcher's algorithm";
    case 3: return "Redundant Checksum Avoidance";
    default: return "Unknown";
  }
}

// The option's own fields, read only from the option's captured bytes.
void DescribeOwnFields(const TcpOptionKind& kind, const FrameView& option, DWORD start, FieldTree& tree,
                       FieldNode* node) {
  // Only options that are not malformed reach this point. Such an option has a length of at least
  // 2 and at least 2 bytes left, so at least 2 bytes are captured and this cannot wrap. Example: a
  // fully captured SACK option of length 10 gives 8.
  DWORD dataLength = option.Length() - 2;
  FieldExtent data = Bytes(start + 2, dataLength);
  switch (kind.fields) {
    case OwnFields::None: break;
    case OwnFields::MaximumSegmentSize:
      // Each fixed-size field is added only when its bytes were captured. An option cut short by
      // the capture keeps its Number and Length nodes but loses the value.
      if (option.Has(4)) {
        WORD size = option.U16(2);
        tree.Add(node, Bytes(start + 2, 2), kind.fieldName, "Maximum Segment Size: %u(0x%04X)", size, size);
      }
      break;
    case OwnFields::WindowScale:
      if (option.Has(3)) {
        BYTE shift = option.U8(2);
        tree.Add(node, Bytes(start + 2, 1), kind.fieldName, "SHIFT.CNT: %u(0x%02X)", shift, shift);
      }
      break;
    // Added even when the data length is 0, so an option holding only kind and length still shows
    // "...: 0(0x00000000)".
    case OwnFields::LengthOnly:
      SetReference(tree.Add(node, data, kind.fieldName, "%s: %u(0x%08X)", kind.fieldLabel, dataLength, dataLength),
                   kind.reference);
      break;
    case OwnFields::Timestamps:
      // TSval and TSecr are checked separately, so a capture that ends after TSval still shows
      // TSval.
      if (option.Has(6)) {
        DWORD value = option.U32(2);
        tree.Add(node, Bytes(start + 2, 4), "TS Value (TSval)", "TS Value (TSval): %u(0x%08X)", value, value);
      }
      if (option.Has(10)) {
        DWORD echo = option.U32(6);
        tree.Add(node, Bytes(start + 6, 4), "TS Echo Reply (TSecr)", "TS Echo Reply (TSecr): %u(0x%08X)", echo,
                 echo);
      }
      break;
    case OwnFields::PartialOrderProfile:
      if (option.Has(3)) {
        BYTE profile = option.U8(2);
        // The start flag is bit 0 and the end flag bit 1 of the option's third byte.
        tree.Add(node, Bits(start + 2, 0, 1), "Start_flag", "Start Flag %s", BitString(profile, 0, 0, 8).c_str());
        tree.Add(node, Bits(start + 2, 1, 1), "End_flag", "End Flag %s", BitString(profile, 1, 1, 8).c_str());
      }
      break;
    case OwnFields::ConnectionCount:
      if (option.Has(6)) {
        DWORD count = option.U32(2);
        tree.Add(node, Bytes(start + 2, 4), kind.fieldName, "Connection Count %u(0x%08X)", count, count);
      }
      break;
    case OwnFields::AlternateChecksum:
      if (option.Has(3)) {
        BYTE algorithm = option.U8(2);
        FieldNode* field = tree.Add(node, data, kind.fieldName, "Checksum: %u(%s)", algorithm,
                                    AlternateChecksumName(algorithm));
        SetReference(field, kind.reference);
      }
      break;
  }
}

void DescribeOption(const OptionSpan& span, const FrameView& options, FieldTree& tree, FieldNode* top) {
  // Extents are relative to the layer, so the option's offset within the options is moved past the
  // fixed header. An option at offset 3 starts at layer byte 23.
  DWORD start = kOptionsStart + span.offset;
  const TcpOptionKind* kind = FindKind(span.kind);
  FieldExtent extent = Bytes(start, span.available);
  FieldNode* node = kind != nullptr ? tree.Add(top, extent, "Option", "Option: %s", kind->name)
                                    : tree.Add(top, extent, "Option", "Option: %u = Unknown", span.kind);
  if (kind == nullptr) SetReference(node, kOptionKindsReference);
  // End of list and no operation are one byte long: they get only the Option node, with no Number
  // or Length.
  if (span.kind == 0 || span.kind == 1) return;
  if (kind != nullptr) {
    tree.Add(node, Bytes(start, 1), "Number", "Number: %s", kind->name);
  } else {
    tree.Add(node, Bytes(start, 1), "Number", "Number: %u = Unknown", span.kind);
  }
  // A length byte missing at the end of the capture gets no Length node.
  if (span.hasLength) tree.Add(node, Bytes(start + 1, 1), "Length", "Length: %u", span.length);
  // Malformed options get no value fields, because their length byte cannot be trusted to delimit
  // them.
  if (kind != nullptr && !span.malformed) DescribeOwnFields(*kind, span.Bytes(options), start, tree, node);
}

// One node per option, appended to the top node's fields; the options start at byte 20
// of the layer.
void DescribeTcpOptions(const FrameView& options, FieldTree& tree, FieldNode* top) {
  // TCP names the kind by the whole first byte, so the kind function passes it through unchanged.
  WalkOptions(
      options, [](BYTE kind) { return kind; },
      [&](const OptionSpan& span) { DescribeOption(span, options, tree, top); });
}

// The header and the protocol's entry points.

// The child list: HTTP, FTP, FTP-DATA, SMTP, POP3, empty handles included.
int BindTcp() {
  // The list must be loaded first: BindPort does nothing while the port index is empty, so earlier
  // bindings would be lost.
  LoadPortList();
  // FindProtocol may return an empty handle for a protocol that is not registered. BindChildPort
  // still appends it to the children and binds the port to it.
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
  // The data offset is the high nibble of byte 12, counted in 32-bit words. Byte 0x50 gives 20
  // bytes, 0x80 gives 32 (12 bytes of options), and 0xF0 gives 60.
  DWORD headerLength = 4u * (frame.U8(12) >> 4);
  // A header longer than the captured bytes is refused like a short one.
  if (headerLength < kFixedHeaderLength || !frame.Has(headerLength)) return PS_INVALID_PACKET;
  auto* tcp = NewContext<TcpContext>();
  if (tcp == nullptr) return PS_INSUFFICIENT_MEMORY;
  // The fixed header and the options are copied into the context, so the summary and field tree
  // read them from there rather than from the frame.
  frame.Copy(0, tcp->header);
  tcp->optionsLength = headerLength - kFixedHeaderLength;
  frame.Copy(kFixedHeaderLength, tcp->options, tcp->optionsLength);
  // The checksum is verified now, and its result is kept for DescribeChecksum in the field tree.
  tcp->checksum = CheckTransportChecksum(input, kTcpProtocolNumber, kChecksumOffset);
  // The port whose first list entry comes earlier decides the child, whichever direction the
  // segment goes. An empty handle means no protocol is bound.
  PROTOCOL_HANDLE child = BoundProtocol(frame.U16(0), frame.U16(2), kTransportTcp);
  WORD ports[2];  // as stored in the frame
  // The two port values are taken raw, as the bytes stand in the header, not as U16 reads them.
  std::memcpy(ports, tcp->header, sizeof ports);
  // The payload length is what follows the header. A 100-byte segment with a 32-byte header
  // reports 68.
  ReportPorts(gTcp, ports[0], ports[1], frame.Length() - headerLength);
  // The header length includes the options, so the child's bytes start after them.
  return AcceptLayer(gTcp, tcp, input, headerLength, child);
}

int AnalyzeConnectionPacket(const LayerInput& input) {
  ConnectionRecord record{};
  LayerInput payload = input;
  // ReadConnectionRecord fills `record` and narrows payload.bytes to the data behind the record. A
  // record it cannot read refuses the packet.
  if (!ReadConnectionRecord(input.bytes, record, payload.bytes)) return PS_INVALID_PACKET;
  auto* tcp = NewContext<TcpContext>();
  if (tcp == nullptr) return PS_INSUFFICIENT_MEMORY;
  tcp->connection = 1;
  tcp->record = record;
  PROTOCOL_HANDLE child = BoundProtocol(record.localPort, record.remotePort, kTransportTcp);
  // The header length is 0, so every byte of the narrowed payload goes to the bound child.
  return AcceptLayer(gTcp, tcp, payload, 0, child);
}

int AnalyzeTcp(const LayerInput& input) {
  bool connection = false;
  // A failing status is returned as it is, and neither path runs.
  int status = IsConnectionPacket(connection);
  if (status != PS_SUCCESS) return status;
  return connection ? AnalyzeConnectionPacket(input) : AnalyzeSegment(input);
}

void SummarizeTcp(const TcpContext& tcp, SummaryTexts& texts) {
  // Connection packets have no TCP header, so source and destination come from the record's local
  // and remote ends.
  if (tcp.connection != 0) {
    const ConnectionRecord& record = tcp.record;
    texts.Source("%s:%u", IpAddressText(record.localAddress).c_str(), record.localPort);
    texts.Destination("%s:%u", IpAddressText(record.remoteAddress).c_str(), record.remotePort);
    texts.Summary("TCP: Source port = %u, Destination port = %u ", record.localPort, record.remotePort);
  } else {
    FrameView header(tcp.header);
    WORD source = header.U16(0);
    WORD destination = header.U16(2);
    texts.AppendPortToSource(source);
    texts.AppendPortToDestination(destination);
    // The acknowledgment number is printed in hex, followed by the set flags, lowest bit first.
    texts.Summary("TCP: src = %u, dst = %u, ack = 0X%08X %s", source, destination, header.U32(8),
                  TcpFlagsText(header.U8(13)).c_str());
  }
  texts.Protocol("TCP");
}

constexpr FieldKey kTcpKey{"tcp", ZV_FIELD_PROTOCOL, "Transmission Control Protocol", nullptr};
constexpr FieldKey kPort{"tcp.port", ZV_FIELD_UNSIGNED, "Source or Destination Port", nullptr};
constexpr FieldKey kSourcePort{"tcp.srcport", ZV_FIELD_UNSIGNED, "Source Port", &kPort};
constexpr FieldKey kDestinationPort{"tcp.dstport", ZV_FIELD_UNSIGNED, "Destination Port", &kPort};
constexpr FieldKey kSequence{"tcp.seq", ZV_FIELD_UNSIGNED, "Sequence Number (as sent, not relative)", nullptr};
constexpr FieldKey kAcknowledgment{"tcp.ack", ZV_FIELD_UNSIGNED, "Acknowledgment Number (as sent, not relative)",
                                   nullptr};
constexpr FieldKey kHeaderLength{"tcp.hdr_len", ZV_FIELD_UNSIGNED, "Header Length in bytes", nullptr};
constexpr FieldKey kFlags{"tcp.flags", ZV_FIELD_UNSIGNED, "Flags byte", nullptr};
constexpr FieldKey kUrgent{"tcp.flags.urg", ZV_FIELD_UNSIGNED, "URG flag (0 or 1)", nullptr};
constexpr FieldKey kAck{"tcp.flags.ack", ZV_FIELD_UNSIGNED, "ACK flag (0 or 1)", nullptr};
constexpr FieldKey kPush{"tcp.flags.push", ZV_FIELD_UNSIGNED, "PSH flag (0 or 1)", nullptr};
constexpr FieldKey kReset{"tcp.flags.reset", ZV_FIELD_UNSIGNED, "RST flag (0 or 1)", nullptr};
constexpr FieldKey kSyn{"tcp.flags.syn", ZV_FIELD_UNSIGNED, "SYN flag (0 or 1)", nullptr};
constexpr FieldKey kFin{"tcp.flags.fin", ZV_FIELD_UNSIGNED, "FIN flag (0 or 1)", nullptr};
constexpr FieldKey kWindow{"tcp.window_size_value", ZV_FIELD_UNSIGNED, "Window (unscaled)", nullptr};
constexpr FieldKey kChecksum{"tcp.checksum", ZV_FIELD_UNSIGNED, "Checksum", nullptr};
constexpr FieldKey kUrgentPointer{"tcp.urgent_pointer", ZV_FIELD_UNSIGNED, "Urgent Pointer", nullptr};
constexpr FieldKey kSegmentData{"tcp.payload", ZV_FIELD_BYTES, "Segment data no decoder took", nullptr};
// The null entry ends the list for AnswerFieldKeys.
constexpr const FieldKey* kTcpKeys[] = {
    &kTcpKey, &kPort, &kSourcePort, &kDestinationPort, &kSequence, &kAcknowledgment, &kHeaderLength,
    &kFlags,  &kUrgent, &kAck, &kPush, &kReset, &kSyn, &kFin, &kWindow, &kChecksum, &kUrgentPointer,
    &kSegmentData, nullptr};

struct FlagMeaning {
  const char* name;
  const char* set;
  const char* clear;
  const FieldKey& key;
};

// Bits 5 down to 0 of the flags byte, as the tree lists them.
const FlagMeaning kFlagMeanings[6] = {
    {"URG", "Urgent Pointer field significant", "Urgent Pointer field no significant", kUrgent},
    {"ACK", "Acknowledgment field significant", "Acknowledgment field no significant", kAck},
    {"PUSH", "Push Function", "No Push Function", kPush},
    {"RESET", "Reset", "No Reset", kReset},
    {"SYN", "Synchronize sequence numbers", "No Synchronize", kSyn},
    {"FIN", "No more data from sender", "No Fin", kFin},
};

void DescribeFlags(FieldTree& tree, FieldNode* top, BYTE flags) {
  FieldNode* node = tree.Add(top, Bits(13, 0, 6), "Flags", "Flags = 0x%02X %s", flags, TcpFlagsText(flags).c_str());
  SetKey(node, kFlags, flags);
  for (DWORD i = 0; i < 6; ++i) {
    // The table runs from bit 5 down to bit 0: i = 0 is URG (bit 5) and i = 5 is FIN (bit 0).
    DWORD bit = 5 - i;
    const FlagMeaning& meaning = kFlagMeanings[i];
    // The key gets the single bit's value, 0 or 1, not the whole flags byte.
    SetKey(tree.Add(node, Bits(13, bit, 1), meaning.name, "%s : %s", BitString(flags, bit, bit, 8).c_str(),
                    ((flags >> bit) & 1) != 0 ? meaning.set : meaning.clear),
           meaning.key, (flags >> bit) & 1);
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
  SetKey(top, kTcpKey);
  SetKey(tree.Add(top, Bytes(0, 2), "Source Port", "Source Port = %u(%s) ", source, PortKeyword(source, kTransportTcp)),
         kSourcePort, source);
  SetKey(tree.Add(top, Bytes(2, 2), "Destination Port", "Destination Port = %u(%s)", destination,
                  PortKeyword(destination, kTransportTcp)),
         kDestinationPort, destination);
  SetKey(tree.Add(top, Bytes(4, 4), "Sequence Number", "Sequence Number = %u(0x%08X)", sequence, sequence), kSequence,
         sequence);
  SetKey(tree.Add(top, Bytes(8, 4), "Acknowledgment Number", "Acknowledgment Number = %u(0x%08X)", acknowledgment,
                  acknowledgment),
         kAcknowledgment, acknowledgment);
  // The value shown is the header length in bytes, taken from the layer, although the extent is
  // the 4-bit field. A nibble of 8 shows 32.
  DWORD headerLength = tcp.layer.headerLength;
  SetKey(tree.Add(top, Bits(12, 4, 4), "Data Offset", "Data Offset = %u(0x%X)", headerLength, headerLength),
         kHeaderLength, headerLength);
  DescribeFlags(tree, top, flags);
  WORD window = header.U16(14);
  SetKey(tree.Add(top, Bytes(14, 2), "Window", "Window               = %u(0x%04X)", window, window), kWindow, window);
  FieldNode* checksum = tree.Add(top, Bytes(16, 2), "Checksum", "Checksum             = 0x%04X", header.U16(16));
  SetKey(checksum, kChecksum, header.U16(16));
  // This uses the result computed during analysis; the checksum is not computed again here.
  DescribeChecksum(tree, checksum, Bytes(kChecksumOffset, 2), tcp.checksum);
  SetKey(tree.Add(top, Bytes(18, 2), "Urgent Pointer", "Urgent Pointer       = 0x%04X", header.U16(18)),
         kUrgentPointer, header.U16(18));
  // A header without options gives a zero-length view, and the walk then adds no option nodes.
  DescribeTcpOptions(FrameView(tcp.options, tcp.optionsLength), tree, top);
  // The data node appears only when no protocol decoded the payload. Its length is the layer's
  // payload, not the captured frame minus 20.
  if (tree.PayloadUndecoded()) {
    DWORD payload = tcp.layer.PayloadLength();
    SetKey(tree.Add(top, tree.Payload(), "TCP Data", "TCP Data length = %u(0x%04X)", payload, payload), kSegmentData);
  }
}

void DescribeConnectionPacket(const TcpContext& tcp, FieldTree& tree) {
  ConnectionEnds ends = OrderedEnds(tcp.record);
  // The top node spans the whole layer as analysed, which is the record itself.
  SetKey(tree.Top(Bytes(0, tcp.layer.length), "TCP: Source = %s:%u, Destination = %s:%u", ends.firstAddress.c_str(),
                  ends.firstPort, ends.secondAddress.c_str(), ends.secondPort),
         kTcpKey);
  tree.PlaceChildUnderTop();
}

void DescribeTcp(const TcpContext& tcp, FieldTree& tree) {
  if (tcp.connection != 0) {
    DescribeConnectionPacket(tcp, tree);
  } else {
    DescribeSegment(tcp, tree);
  }
}

// Query codes not handled here are passed on through ForwardQuery rather than refused.
int AnswerTcp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gTcp, SummarizeTcp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gTcp, DescribeTcp);
    case PA_QUERY_CHILD_PROTOCOLS: return gTcp.children.Answer(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kTcpKeys);
    // Bindings sent to TCP always go to the TCP half of the port index.
    case PA_QUERY_BIND_PORT: return AnswerBindPort(query, gTcp, kTransportTcp);
    default: return ForwardQuery(query);
  }
}

}  // namespace

// The binding entry, BindTcp, loads the port list and binds the TCP ports of HTTP, FTP, FTP-DATA,
// SMTP and POP3.
int RegisterTcp() {
  return Register(gTcp, {BindTcp, AnalyzeEntry<AnalyzeTcp>, FreeContextEntry<TcpContext>, QueryEntry<AnswerTcp>});
}

}  // namespace zv::tcpipdecode

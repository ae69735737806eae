// ARP (RFC 826) and RARP (RFC 903): "ARP" and "RARP", the one message format both use,
// always the last layer. Operation codes and hardware types as the IANA ARP parameters
// registry names them (RFC 5494); inverse ARP operations from RFC 2390.
#include <cstdio>

#include "decoders/arpdecode/arpdecode.h"

namespace zv::arpdecode {

using namespace zv::decoder;

// The two protocols share the analysis, summary and field-tree code. They differ only in their
// Protocol object, their protocol key and their key list.
Protocol gArp{"ARP", "Address Resolution Protocol(ARP)", "ARP"};
Protocol gRarp{"RARP", "Reverse Address Resolution Protocol(RARP)", "RARP"};

namespace {

// The fixed part holds the hardware type at 0, the protocol type at 2, the two address lengths at
// 4 and 5, and the operation at 6.
constexpr DWORD kFixedLength = 8;  // hardware and protocol type, the two lengths, operation

struct ArpContext {
  LayerContext layer;
  FrameView message;  // the whole message, within the frame being analysed
};

// Where the four addresses of a message lie, from its two length bytes.
struct ArpLayout {
  DWORD hardwareLength;
  DWORD protocolLength;

  // The two lengths are read from bytes 4 and 5 without a check; every use comes after the
  // analysis has required the eight fixed bytes.
  explicit ArpLayout(const FrameView& message)
      : hardwareLength(message.U8(4)), protocolLength(message.U8(5)) {}
  DWORD SenderHardware() const { return kFixedLength; }
  DWORD SenderProtocol() const { return kFixedLength + hardwareLength; }
  DWORD TargetHardware() const { return SenderProtocol() + protocolLength; }
  // For lengths 6 and 4, the addresses start at 8, 14, 18 and 24, and Length gives 28.
  DWORD TargetProtocol() const { return TargetHardware() + hardwareLength; }
  DWORD Length() const { return TargetProtocol() + protocolLength; }
};

const char* OperationName(WORD operation) {
  switch (operation) {
    case 1: return "Request";
    case 2: return "Reply";
    case 3: return "Reverse Request";
    case 4: return "Reverse Reply";
    case 8: return "Inverse Request";
    case 9: return "Inverse Reply";
    default: return "Unknown";
  }
}

const char* HardwareTypeName(WORD type) {
  switch (type) {
    case 1: return "Ethernet";
    case 6: return "IEEE 802 Networks";
    case 15: return "Frame Relay";
    case 16: return "ATM";
    case 20: return "Serial Line";
    case 32: return "InfiniBand";
    default: return "Unknown";
  }
}

// An address of the message as text: a hardware address of 6 bytes as the Ethernet
// decoder writes it, a protocol address of 4 bytes dotted, anything else as hex bytes
// joined by colons. Empty when the address was not captured.
FixedText<800> AddressText(const FrameView& message, DWORD offset, DWORD length, bool isProtocolAddress) {
  FixedText<800> text;
  // A slice shorter than requested means the capture ended inside this address. Such an address
  // gives empty text, as a zero-length one does.
  FrameView address = message.Slice(offset, length);
  if (length == 0 || address.Length() != length) return text;
  // Any protocol address of 4 bytes is shown dotted, whatever the protocol type. SetAddressKey, by
  // contrast, also requires protocol type 0x0800.
  if (isProtocolAddress && length == 4) {
    CopyPlainText(text.text, sizeof text.text, IpAddressText(address.U32(0)).c_str());
  } else if (!isProtocolAddress && length == 6) {
    BYTE bytes[6];
    address.Copy(0, bytes);
    CopyPlainText(text.text, sizeof text.text, HardwareAddressText(bytes).c_str());
  } else {
    // "AB" then ":CD" for each further byte: byte i > 0 starts at 3i - 1.
    for (DWORD i = 0; i < length; ++i) {
      // For 3 bytes: byte 0 is written at 0 ("AB"), byte 1 at 2 (":CD") and byte 2 at 5 (":EF").
      // The longest address, 255 bytes, needs 765 characters with the terminator, which fits in
      // 800.
      DWORD at = i == 0 ? 0 : 3 * i - 1;
      std::snprintf(text.text + at, sizeof text.text - at, i == 0 ? "%02X" : ":%02X", address.U8(i));
    }
  }
  return text;
}

struct ArpAddresses {
  // All four texts are built up front, even those that a given operation never prints.
  FixedText<800> senderHardware, senderProtocol, targetHardware, targetProtocol;

  explicit ArpAddresses(const FrameView& message) {
    ArpLayout layout(message);
    senderHardware = AddressText(message, layout.SenderHardware(), layout.hardwareLength, false);
    senderProtocol = AddressText(message, layout.SenderProtocol(), layout.protocolLength, true);
    targetHardware = AddressText(message, layout.TargetHardware(), layout.hardwareLength, false);
    targetProtocol = AddressText(message, layout.TargetProtocol(), layout.protocolLength, true);
  }
};

// A message needs its fixed part; the addresses may have been cut off by the capture.
int AnalyzeMessage(Protocol& self, const LayerInput& input) {
  // Without the eight fixed bytes the layer is rejected. Shorter address parts are accepted, and
  // the summary and field tree report them.
  if (!input.bytes.Has(kFixedLength)) return PS_INVALID_PACKET;
  auto* arp = NewContext<ArpContext>();
  if (arp == nullptr) return PS_INSUFFICIENT_MEMORY;
  // The view is kept in the context so that the summary and field-tree queries can read the
  // message later.
  arp->message = input.bytes;
  // The layer length is computed from the two address lengths, not from the bytes present, so a
  // truncated message still claims its full length.
  return AcceptLayer(self, arp, input, ArpLayout(input.bytes).Length(), nullptr);
}

int AnalyzeArp(const LayerInput& input) { return AnalyzeMessage(gArp, input); }
int AnalyzeRarp(const LayerInput& input) { return AnalyzeMessage(gRarp, input); }

// "Request: who has 192.0.2.1? Tell 192.0.2.10" and the like: the operation's name and
// what it asks or answers (no commas: the list's CSV export quotes them, but readers of
// the list's text split on them).
FixedText<256> MessageText(const FrameView& message) {
  WORD operation = message.U16(6);
  ArpAddresses addresses(message);
  FixedText<256> text;
  // When any address is cut off, the summary names only the operation and prints no question with
  // empty addresses.
  if (!message.Has(ArpLayout(message).Length())) {
    FormatText(text.text, sizeof text.text, "%s (addresses not captured)", OperationName(operation));
    return text;
  }
  switch (operation) {
    // A request asks for the target protocol address and names the sender's protocol address.
    case 1:
      FormatText(text.text, sizeof text.text, "%s: who has %s? Tell %s", OperationName(operation),
                 addresses.targetProtocol.c_str(), addresses.senderProtocol.c_str());
      break;
    // Reverse and inverse requests ask by hardware address instead.
    case 3:
    case 8:
      FormatText(text.text, sizeof text.text, "%s: who is %s? Tell %s", OperationName(operation),
                 addresses.targetHardware.c_str(), addresses.senderHardware.c_str());
      break;
    // Replies describe the sender's pair: its protocol address, then its hardware address.
    case 2:
    case 9:
      FormatText(text.text, sizeof text.text, "%s: %s is at %s", OperationName(operation),
                 addresses.senderProtocol.c_str(), addresses.senderHardware.c_str());
      break;
    // A reverse reply describes the target's pair, hardware address first.
    case 4:
      FormatText(text.text, sizeof text.text, "%s: %s is at %s", OperationName(operation),
                 addresses.targetHardware.c_str(), addresses.targetProtocol.c_str());
      break;
    default:
      // Operations without a text show only their number, for example "Operation 5(Unknown)".
      FormatText(text.text, sizeof text.text, "Operation %u(Unknown)", operation);
      break;
  }
  return text;
}

void Summarize(const Protocol& self, const ArpContext& arp, SummaryTexts& texts) {
  texts.Summary("%s: %s", self.fieldProtocol, MessageText(arp.message).c_str());
  texts.Protocol("%s", self.fieldProtocol);
}

void SummarizeArp(const ArpContext& arp, SummaryTexts& texts) { Summarize(gArp, arp, texts); }
void SummarizeRarp(const ArpContext& arp, SummaryTexts& texts) { Summarize(gRarp, arp, texts); }

constexpr FieldKey kArp{"arp", ZV_FIELD_PROTOCOL, "Address Resolution Protocol", nullptr};
constexpr FieldKey kRarp{"rarp", ZV_FIELD_PROTOCOL, "Reverse Address Resolution Protocol", nullptr};
constexpr FieldKey kHardwareType{"arp.hw.type", ZV_FIELD_UNSIGNED, "Hardware Type", nullptr};
constexpr FieldKey kProtocolType{"arp.proto.type", ZV_FIELD_UNSIGNED, "Protocol Type", nullptr};
constexpr FieldKey kHardwareSize{"arp.hw.size", ZV_FIELD_UNSIGNED, "Hardware Address Length", nullptr};
constexpr FieldKey kProtocolSize{"arp.proto.size", ZV_FIELD_UNSIGNED, "Protocol Address Length", nullptr};
constexpr FieldKey kOpcode{"arp.opcode", ZV_FIELD_UNSIGNED, "Operation", nullptr};
constexpr FieldKey kSenderMac{"arp.src.hw_mac", ZV_FIELD_HARDWARE, "Sender Hardware Address (6 bytes)", nullptr};
constexpr FieldKey kSenderIp{"arp.src.proto_ipv4", ZV_FIELD_IPV4, "Sender Protocol Address (IPv4)", nullptr};
constexpr FieldKey kTargetMac{"arp.dst.hw_mac", ZV_FIELD_HARDWARE, "Target Hardware Address (6 bytes)", nullptr};
constexpr FieldKey kTargetIp{"arp.dst.proto_ipv4", ZV_FIELD_IPV4, "Target Protocol Address (IPv4)", nullptr};
constexpr const FieldKey* kArpKeys[] = {&kArp,        &kHardwareType, &kProtocolType, &kHardwareSize,
                                        &kProtocolSize, &kOpcode,     &kSenderMac,    &kSenderIp,
                                        &kTargetMac,  &kTargetIp,     nullptr};
constexpr const FieldKey* kRarpKeys[] = {&kRarp, nullptr};

// The key of an address field: hardware addresses of 6 bytes and IPv4 addresses only.
void SetAddressKey(FieldNode* node, const FrameView& message, DWORD offset, DWORD length, const FieldKey& key) {
  // Hardware keys need 6-byte addresses. IPv4 keys also need protocol type 0x0800 at bytes 2..3,
  // so a 4-byte address of another protocol type gets no key.
  if (key.Type == ZV_FIELD_HARDWARE && length == 6) SetKey(node, key);
  if (key.Type == ZV_FIELD_IPV4 && length == 4 && message.U16(2) == 0x0800) SetKey(node, key, message.U32(offset));
}

void DescribeAddresses(const FrameView& message, FieldTree& tree, FieldNode* top) {
  ArpLayout layout(message);
  ArpAddresses addresses(message);
  struct AddressField {
    const char* name;
    DWORD offset;
    DWORD length;
    const FixedText<800>& text;
    const FieldKey& key;
  };
  const AddressField fields[] = {
      {"Sender Hardware Address", layout.SenderHardware(), layout.hardwareLength, addresses.senderHardware,
       kSenderMac},
      {"Sender Protocol Address", layout.SenderProtocol(), layout.protocolLength, addresses.senderProtocol,
       kSenderIp},
      {"Target Hardware Address", layout.TargetHardware(), layout.hardwareLength, addresses.targetHardware,
       kTargetMac},
      {"Target Protocol Address", layout.TargetProtocol(), layout.protocolLength, addresses.targetProtocol,
       kTargetIp},
  };
  for (const AddressField& field : fields) {
    // Fields are added in message order, and the loop stops at the first address not fully
    // captured. Every later address lies further on, so it is not shown either.
    if (!message.Has(field.offset + field.length)) break;
    FieldNode* node =
        tree.Add(top, Bytes(field.offset, field.length), field.name, "%s = %s", field.name, field.text.c_str());
    SetAddressKey(node, message, field.offset, field.length, field.key);
  }
  // A cut-off message gets a malformed note over the bytes present, for example "the addresses end
  // at byte 28, the message has 20".
  if (!message.Has(layout.Length())) {
    tree.Malformed(top, Bytes(0, message.Length()), "the addresses end at byte %u, the message has %u",
                   layout.Length(), message.Length());
  }
}

void Describe(const Protocol& self, const FieldKey& protocolKey, const ArpContext& arp, FieldTree& tree) {
  const FrameView& message = arp.message;
  FieldNode* top = tree.Top(tree.Header(), "%s: %s", self.fieldProtocol, MessageText(message).c_str());
  SetKey(top, protocolKey);
  // The fixed fields are read without a length check, because the analysis accepted only messages
  // that hold their eight fixed bytes.
  WORD hardwareType = message.U16(0);
  WORD protocolType = message.U16(2);
  WORD operation = message.U16(6);
  SetKey(tree.Add(top, Bytes(0, 2), "Hardware Type", "Hardware Type = %u(%s)", hardwareType,
                  HardwareTypeName(hardwareType)),
         kHardwareType, hardwareType);
  SetKey(tree.Add(top, Bytes(2, 2), "Protocol Type", "Protocol Type = 0x%04X(%s)", protocolType,
                  gEthertypeNames.Name(protocolType)),
         kProtocolType, protocolType);
  SetKey(tree.Add(top, Bytes(4, 1), "Hardware Address Length", "Hardware Address Length = %u", message.U8(4)),
         kHardwareSize, message.U8(4));
  SetKey(tree.Add(top, Bytes(5, 1), "Protocol Address Length", "Protocol Address Length = %u", message.U8(5)),
         kProtocolSize, message.U8(5));
  SetKey(tree.Add(top, Bytes(6, 2), "Operation", "Operation = %u(%s)", operation, OperationName(operation)), kOpcode,
         operation);
  DescribeAddresses(message, tree, top);
}

void DescribeArp(const ArpContext& arp, FieldTree& tree) { Describe(gArp, kArp, arp, tree); }
void DescribeRarp(const ArpContext& arp, FieldTree& tree) { Describe(gRarp, kRarp, arp, tree); }

int BindArp() {
  // Only the ARP bind step binds the Ethertype name table, which Describe uses for both protocols.
  gEthertypeNames.Bind();
  return 0;
}
int BindRarp() { return 0; }

int AnswerArp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gArp, SummarizeArp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gArp, DescribeArp);
    // Child protocols are answered from the protocol's own children list, and every other query
    // code goes to ForwardQuery.
    case PA_QUERY_CHILD_PROTOCOLS: return gArp.children.Answer(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kArpKeys);
    default: return ForwardQuery(query);
  }
}

int AnswerRarp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gRarp, SummarizeRarp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gRarp, DescribeRarp);
    case PA_QUERY_CHILD_PROTOCOLS: return gRarp.children.Answer(query);
    // Only the RARP protocol key is listed here; the field keys that the shared Describe sets are
    // listed under ARP.
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kRarpKeys);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterArp() {
  // Registration ties the bind, analysis, context-release and query entries to the Protocol. Both
  // protocols release the same ArpContext type.
  return Register(gArp, {BindArp, AnalyzeEntry<AnalyzeArp>, FreeContextEntry<ArpContext>, QueryEntry<AnswerArp>});
}

int RegisterRarp() {
  return Register(gRarp, {BindRarp, AnalyzeEntry<AnalyzeRarp>, FreeContextEntry<ArpContext>, QueryEntry<AnswerRarp>});
}

}  // namespace zv::arpdecode

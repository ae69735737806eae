// Spanning tree BPDU (IEEE 802.1D clause 9, encoding of BPDUs): "BPDU", the
// configuration BPDU after LLC 42-42.
#include "decoders/ethdecode/ethdecode.h"

namespace zv::ethdecode {

using namespace zv::decoder;

// Nothing in this file fills the child list, and each layer is accepted with no child.
Protocol gBpdu{"BPDU", "Bridge Protocol Data Unit Header", "BPDU"};

namespace {

// The configuration BPDU runs through the Forward Delay field, which ends at byte 35. Shorter
// frames are rejected.
constexpr DWORD kHeaderLength = 35;

// Byte positions inside the BPDU.
enum BpduField : DWORD {
  kProtocolIdentifier = 0,
  kVersion = 2,
  kType = 3,
  kFlags = 4,
  kRootPriority = 5,
  kRootAddress = 7,
  kRootPathCost = 13,
  kBridgePriority = 17,
  kBridgeAddress = 19,
  kPortIdentifier = 25,
  kMessageAge = 27,
  kMaximumAge = 29,
  kHelloTime = 31,
  kForwardDelay = 33,
};

// Holds a copy of the 35 BPDU bytes, so summary and field-tree queries read the copy rather than
// the frame.
struct BpduContext {
  LayerContext layer;
  BYTE bpdu[kHeaderLength];
};

// There is nothing to bind, because the BPDU hands nothing to a child protocol.
int BindBpdu() { return 0; }

int AnalyzeBpdu(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(kHeaderLength)) return PS_INVALID_PACKET;
  auto* bpdu = NewContext<BpduContext>();
  if (bpdu == nullptr) return PS_INSUFFICIENT_MEMORY;
  // Copies into the fixed-size array from offset 0. The length check above ensures all 35 bytes
  // are there.
  frame.Copy(0, bpdu->bpdu);
  // The layer takes kHeaderLength bytes and names no child, so decoding stops after the BPDU.
  return AcceptLayer(gBpdu, bpdu, input, kHeaderLength, nullptr);
}

struct Address {
  BYTE bytes[6];
};

// Returns the six bytes by value, so the array stays alive while it is formatted.
Address AddressAt(const FrameView& bpdu, DWORD offset) {
  Address address;
  bpdu.Copy(offset, address.bytes);
  return address;
}

// Times are 16-bit values in 1/256 seconds.
double Seconds(const FrameView& bpdu, DWORD offset) { return bpdu.U16(offset) / 256.0; }

// Builds one line from the sender's priority and port, then the root's priority, address and path
// cost, all read from the stored copy.
void SummarizeBpdu(const BpduContext& context, SummaryTexts& texts) {
  FrameView bpdu(context.bpdu);
  Address root = AddressAt(bpdu, kRootAddress);
  texts.Summary("BPDU: S:Pri=0x%04X Port=0x%04X Root:Pri=0x%04X Addr=%s Cost=%u", bpdu.U16(kBridgePriority),
                bpdu.U16(kPortIdentifier), bpdu.U16(kRootPriority), HardwareAddressText(root.bytes).c_str(),
                bpdu.U32(kRootPathCost));
  texts.Protocol("BPDU");
}

// Only the bit values 0x01 and 0x80 get their own lines. The other six bits show only in the
// whole-byte value.
void DescribeFlags(FieldTree& tree, FieldNode* top, BYTE flags) {
  FieldNode* node = tree.Add(top, Bytes(kFlags, 1), "BPDU Flags", "BPDU Flags = 0x%02X", flags);
  tree.Add(node, Bits(kFlags, 0, 1), "", "%s = %s", BitString(flags, 0, 0, 8).c_str(),
           (flags & 0x01) != 0 ? "Topology Change Notification" : " Not Topology Change Notification");
  tree.Add(node, Bits(kFlags, 7, 1), "", "%s = %s", BitString(flags, 7, 7, 8).c_str(),
           (flags & 0x80) != 0 ? "Topology Change Notification Acknowledgement"
                               : " Not Topology Change Notification Acknowledgement");
}

// Type 0 is labelled Configuration and type 1 Topology Change Notification. Any other type shows
// its hex value alone.
const char* TypeSuffix(BYTE type) {
  if (type == 0) return "(Configuration)";
  if (type == 1) return "(Topology Change Notification)";
  return "";
}

// The root identifier spans 8 bytes from offset 5: the 2-byte priority, then the 6-byte address.
// It is shown as priority.address in hex.
void DescribeRoot(FieldTree& tree, FieldNode* top, const FrameView& bpdu) {
  Address root = AddressAt(bpdu, kRootAddress);
  const BYTE(&a)[6] = root.bytes;
  WORD priority = bpdu.U16(kRootPriority);
  FieldNode* node = tree.Add(top, Bytes(kRootPriority, 8), "Root Identifier",
                             "Root Identifier = %04X.%02X%02X%02X%02X%02X%02X", priority, a[0], a[1], a[2], a[3],
                             a[4], a[5]);
  tree.Add(node, Bytes(kRootPriority, 2), "BPDU Priority", "Priority = 0x%04X", priority);
  tree.Add(node, Bytes(kRootAddress, 6), "Mac Address", "Mac Address = %02X%02X%02X%02X%02X%02X", a[0], a[1],
           a[2], a[3], a[4], a[5]);
}

// The sending bridge node spans 10 bytes from offset 17: priority, address, and the port
// identifier at offset 25. It is shown as priority.address.port.
void DescribeBridge(FieldTree& tree, FieldNode* top, const FrameView& bpdu) {
  Address bridge = AddressAt(bpdu, kBridgeAddress);
  const BYTE(&a)[6] = bridge.bytes;
  WORD priority = bpdu.U16(kBridgePriority);
  WORD port = bpdu.U16(kPortIdentifier);
  FieldNode* node = tree.Add(top, Bytes(kBridgePriority, 10), "Sending Bridge Id",
                             "Sending Bridge Id = %04X.%02X%02X%02X%02X%02X%02X.%04X", priority, a[0], a[1], a[2],
                             a[3], a[4], a[5], port);
  tree.Add(node, Bytes(kBridgePriority, 2), "Priority", "Priority = 0x%04X", priority);
  tree.Add(node, Bytes(kBridgeAddress, 6), "Mac Address", "Mac Address = %02X%02X%02X%02X%02X%02X", a[0], a[1],
           a[2], a[3], a[4], a[5]);
  tree.Add(node, Bytes(kPortIdentifier, 2), "Port", "Port = 0x%04X", port);
}

void DescribeBpdu(const BpduContext& context, FieldTree& tree) {
  FrameView bpdu(context.bpdu);
  Address root = AddressAt(bpdu, kRootAddress);
  FieldNode* top = tree.Top(tree.Header(), "BPDU: S:Pri=0x%04X Port=0x%04X Root:Pri=0x%04X Addr=%s Cose=%u",
                            bpdu.U16(kBridgePriority), bpdu.U16(kPortIdentifier), bpdu.U16(kRootPriority),
                            HardwareAddressText(root.bytes).c_str(), bpdu.U32(kRootPathCost));
  tree.Add(top, Bytes(kProtocolIdentifier, 2), "Protocol Identifier", "Protocol Identifier = 0x%04X",
           bpdu.U16(kProtocolIdentifier));
  tree.Add(top, Bytes(kVersion, 1), "Protocol Version", "Protocol Version = 0x%02X", bpdu.U8(kVersion));
  BYTE type = bpdu.U8(kType);
  tree.Add(top, Bytes(kType, 1), "BPDU Type", "BPDU Type = 0x%02X%s", type, TypeSuffix(type));
  DescribeFlags(tree, top, bpdu.U8(kFlags));
  DescribeRoot(tree, top, bpdu);
  tree.Add(top, Bytes(kRootPathCost, 4), "Root Path Cost", "Root Path Cost = %u", bpdu.U32(kRootPathCost));
  DescribeBridge(tree, top, bpdu);
  // Seconds divides by 256, so a stored 0x0500 (1280) shows as 5.000 seconds.
  tree.Add(top, Bytes(kMessageAge, 2), "Message Age", "Message Age = %.3f seconds", Seconds(bpdu, kMessageAge));
  tree.Add(top, Bytes(kMaximumAge, 2), "Information Lifetime", "Information Lifetime = %.3f seconds",
           Seconds(bpdu, kMaximumAge));
  tree.Add(top, Bytes(kHelloTime, 2), "Root Hello Time", "Root Hello Time = %.3f seconds",
           Seconds(bpdu, kHelloTime));
  tree.Add(top, Bytes(kForwardDelay, 2), "Forward Delay", "Forward Delay = %.3f seconds",
           Seconds(bpdu, kForwardDelay));
}

// Summary, field-tree and child-list queries are answered here; every other code is forwarded.
int AnswerBpdu(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gBpdu, SummarizeBpdu);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gBpdu, DescribeBpdu);
    case PA_QUERY_CHILD_PROTOCOLS: return gBpdu.children.Answer(query);
    default: return ForwardQuery(query);
  }
}

}  // namespace

// Registers gBpdu with its four entries: bind, analyze, free the BpduContext, and answer queries.
int RegisterBpdu() {
  return Register(gBpdu, {BindBpdu, AnalyzeEntry<AnalyzeBpdu>, FreeContextEntry<BpduContext>, QueryEntry<AnswerBpdu>});
}

}  // namespace zv::ethdecode

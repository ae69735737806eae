// IEEE 802.11 MAC frames (IEEE Std 802.11-2020 clauses 9.2 and 9.3; the tcpdump.org
// link-layer header type LINKTYPE_IEEE802_11, and the frame after a radiotap header):
// "802.11", the frame control field (type, subtype and flags), duration, the addresses
// with their roles, sequence control, QoS control and HT control, then the body: a
// management frame's fixed fields and elements, a protected frame's payload marked and
// not decoded, a data frame's LLC header handed to "LLC" (which hands SNAP's Ethernet
// type on as inside Ethernet). The transmitter and receiver go to the list and the
// statistics as source and destination.
#include "decoders/wlandecode/wlan_frame.h"
#include "decoders/wlandecode/wlandecode.h"

namespace zv::wlandecode {

using namespace zv::decoder;

namespace {

Protocol gWlan{"802.11", "IEEE 802.11 Wireless LAN(802.11)", "802.11"};

// Ten bytes hold frame control (2), duration (2) and the receiver address (6). That is the
// shortest layout ReadHeaderLayout gives. Shorter frames are refused before any context is made.
constexpr DWORD kShortestFrame = 10;  // frame control, duration, receiver address
// Sequence control follows three addresses, at 4 + 3 * 6 = 22. A fourth address, when present,
// comes after it at 24.
constexpr DWORD kSequenceControl = 22;
constexpr DWORD kFourthAddress = 24;
// Bit 7 of QoS control.
constexpr WORD kAmsduPresent = 0x0080;

constexpr FieldKey kWlanKey{"wlan", ZV_FIELD_PROTOCOL, "IEEE 802.11 Wireless LAN", nullptr};
// For example, QoS Data (type 2, subtype 8) gives 2 * 16 + 8 = 40.
constexpr FieldKey kTypeSubtypeKey{"wlan.fc.type_subtype", ZV_FIELD_UNSIGNED, "Type/Subtype (type * 16 + subtype)",
                                   nullptr};
constexpr FieldKey kTypeKey{"wlan.fc.type", ZV_FIELD_UNSIGNED, "Type", nullptr};
constexpr FieldKey kSubtypeKey{"wlan.fc.subtype", ZV_FIELD_UNSIGNED, "Subtype", nullptr};
constexpr FieldKey kFlagsKey{"wlan.flags", ZV_FIELD_UNSIGNED, "Flags", nullptr};
constexpr FieldKey kDsKey{"wlan.fc.ds", ZV_FIELD_UNSIGNED, "DS Status", nullptr};
constexpr FieldKey kToDsKey{"wlan.fc.tods", ZV_FIELD_UNSIGNED, "To DS", nullptr};
constexpr FieldKey kFromDsKey{"wlan.fc.fromds", ZV_FIELD_UNSIGNED, "From DS", nullptr};
constexpr FieldKey kMoreFragmentsKey{"wlan.fc.frag", ZV_FIELD_UNSIGNED, "More Fragments", nullptr};
constexpr FieldKey kRetryKey{"wlan.fc.retry", ZV_FIELD_UNSIGNED, "Retry", nullptr};
constexpr FieldKey kPowerKey{"wlan.fc.pwrmgt", ZV_FIELD_UNSIGNED, "Power Management", nullptr};
constexpr FieldKey kMoreDataKey{"wlan.fc.moredata", ZV_FIELD_UNSIGNED, "More Data", nullptr};
constexpr FieldKey kProtectedKey{"wlan.fc.protected", ZV_FIELD_UNSIGNED, "Protected Frame", nullptr};
constexpr FieldKey kOrderKey{"wlan.fc.order", ZV_FIELD_UNSIGNED, "+HTC/Order", nullptr};
constexpr FieldKey kDurationKey{"wlan.duration", ZV_FIELD_UNSIGNED, "Duration", nullptr};
constexpr FieldKey kAddrKey{"wlan.addr", ZV_FIELD_HARDWARE, "Source, Destination, Receiver or Transmitter Address",
                            nullptr};
// The role keys for receiver, transmitter, destination and source all name kAddrKey, the key
// shared by the four roles. The BSS Id key does not.
constexpr FieldKey kRaKey{"wlan.ra", ZV_FIELD_HARDWARE, "Receiver Address", &kAddrKey};
constexpr FieldKey kTaKey{"wlan.ta", ZV_FIELD_HARDWARE, "Transmitter Address", &kAddrKey};
constexpr FieldKey kDaKey{"wlan.da", ZV_FIELD_HARDWARE, "Destination Address", &kAddrKey};
constexpr FieldKey kSaKey{"wlan.sa", ZV_FIELD_HARDWARE, "Source Address", &kAddrKey};
constexpr FieldKey kBssidKey{"wlan.bssid", ZV_FIELD_HARDWARE, "BSS Id", nullptr};
constexpr FieldKey kFragmentKey{"wlan.frag", ZV_FIELD_UNSIGNED, "Fragment Number", nullptr};
constexpr FieldKey kSequenceKey{"wlan.seq", ZV_FIELD_UNSIGNED, "Sequence Number", nullptr};
constexpr FieldKey kTidKey{"wlan.qos.tid", ZV_FIELD_UNSIGNED, "QoS TID", nullptr};
// This is the list AnswerFieldKeys answers with, and the nullptr ends it. It includes the
// management body's keys declared in wlan_frame.h.
constexpr const FieldKey* kKeys[] = {
    &kWlanKey,  &kTypeSubtypeKey, &kTypeKey,   &kSubtypeKey,    &kFlagsKey,          &kDsKey,
    &kToDsKey,  &kFromDsKey,      &kMoreFragmentsKey, &kRetryKey, &kPowerKey,        &kMoreDataKey,
    &kProtectedKey, &kOrderKey,   &kDurationKey, &kAddrKey,     &kRaKey,             &kTaKey,
    &kDaKey,    &kSaKey,          &kBssidKey,  &kFragmentKey,   &kSequenceKey,       &kTidKey,
    &kSsidKey,  &kBeaconIntervalKey, &kCapabilitiesKey, &kChannelKey, &kElementKey,  nullptr};

// How the bytes after the MAC header are handled, as chosen by BodyOf.
enum class Body : BYTE { None, Management, Protected, Data, NotDecoded };

// AnalyzeWlan fills this context, and SummarizeWlan and DescribeWlan read it later. So everything
// they need is kept here: the frame, its layout, how many addresses fit, the body kind and where
// the SSID lies.
struct WlanContext {
  LayerContext layer;
  FrameView frame;  // the whole frame, within the analysed bytes
  WlanHeader header;
  // Counted from address 0 until the first address that does not wholly fit. The summary and the
  // tree read only these.
  BYTE addressesPresent;  // addresses wholly within the bytes
  Body body;
  ManagementBody management;
};

// Set by BindWlan. Only data bodies are handed to it.
PROTOCOL_HANDLE gLlc = nullptr;

int BindWlan() {
  gLlc = gWlan.children.Bind("LLC");
  return 0;
}

// Addresses 0, 1 and 2 sit at 4, 10 and 16. The fourth skips sequence control and sits at 24.
DWORD AddressOffset(DWORD index) { return index < 3 ? 4 + 6 * index : kFourthAddress; }
WORD U16Le(const FrameView& bytes, DWORD at) { return static_cast<WORD>(bytes.U8(at) | bytes.U8(at + 1) << 8); }
// QoS control follows the fourth address when there is one, at 24 + 6 = 30; otherwise it sits at
// 24.
DWORD QosOffset(const WlanHeader& header) { return header.addressCount == 4 ? 30 : 24; }

FixedText<18> AddressText(const FrameView& frame, DWORD index) {
  BYTE address[6];
  frame.Copy(AddressOffset(index), address);
  return HardwareAddressText(address);
}

Body BodyOf(const WlanHeader& header, const FrameView& frame) {
  // The order of these checks decides the body. A nonzero version comes first, then protection, so
  // an encrypted management or data frame is never parsed.
  if (header.version != 0) return Body::NotDecoded;
  if ((header.flags & kProtected) != 0) return Body::Protected;
  if (header.type == kManagement && HasDecodedBody(header.subtype)) return Body::Management;
  // Data subtypes with bit 0x04 set, 4 to 7 and 12 to 15, carry no data. Control frames, and
  // management subtypes not decoded, get no body either.
  if (header.type != kData || (header.subtype & 0x04) != 0) return Body::None;  // the "No data" subtypes
  // AnalyzeWlan calls this only once the whole header fits. The header length includes QoS
  // control, so this read stays within the frame.
  if (header.hasQos && (U16Le(frame, QosOffset(header)) & kAmsduPresent) != 0) return Body::NotDecoded;
  return Body::Data;
}

void ReportAddresses(const WlanContext& wlan) {
  // Both addresses are needed. The transmitter is reported as source and the receiver as
  // destination.
  if (wlan.addressesPresent < 2) return;
  BYTE receiver[6], transmitter[6];
  wlan.frame.Copy(AddressOffset(0), receiver);
  wlan.frame.Copy(AddressOffset(1), transmitter);
  ReportMacAddresses(gWlan, transmitter, receiver, wlan.layer.PayloadLength());
}

int AnalyzeWlan(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(kShortestFrame)) return PS_INVALID_PACKET;
  auto* wlan = NewContext<WlanContext>();
  if (wlan == nullptr) return PS_INSUFFICIENT_MEMORY;
  wlan->frame = frame;
  wlan->header = ReadHeaderLayout(frame.U8(0), frame.U8(1));
  const WlanHeader& header = wlan->header;
  // Stops at the first address beyond the bytes, so addressesPresent can be below addressCount
  // when the frame is cut.
  while (wlan->addressesPresent < header.addressCount &&
         frame.Has(AddressOffset(wlan->addressesPresent) + 6)) {
    ++wlan->addressesPresent;
  }
  DWORD headerLength = header.length;
  PROTOCOL_HANDLE child = nullptr;
  // When the header does not fit, no body is chosen and no child gets the frame. The layer is
  // still accepted, but marked malformed.
  if (!frame.Has(header.length)) {
    MarkMalformed(wlan->layer, "the MAC header is longer than the frame");
  } else {
    wlan->body = BodyOf(header, frame);
    if (header.version != 0) MarkMalformed(wlan->layer, "the protocol version is not 0");
    if (wlan->body == Body::Data) child = gLlc;
    // Management and protected bodies are shown within this layer, so the whole frame counts as
    // header and no payload is left.
    if (wlan->body == Body::Management || wlan->body == Body::Protected) headerLength = frame.Length();
    if (wlan->body == Body::Management) {
      // The body view starts after the MAC header, and ssidOffset is relative to it. SummarizeWlan
      // adds header.length back.
      wlan->management = ReadManagementBody(header.subtype, frame.From(header.length));
      if (wlan->management.cutShort) MarkMalformed(wlan->layer, "an element runs past the end of the frame");
    }
  }
  // A data subtype carries a body: one without any is marked by LLC's refusal.
  int status = AcceptLayer(gWlan, wlan, input, headerLength, child, ChildCall::EvenWithoutPayload);
  // Addresses are reported only for a layer that was accepted.
  if (status == PS_SUCCESS) ReportAddresses(*wlan);
  return status;
}

void SummarizeWlan(const WlanContext& wlan, SummaryTexts& texts) {
  const WlanHeader& header = wlan.header;
  // Address 0 is the receiver and address 1 the transmitter, shown as destination and source.
  if (wlan.addressesPresent >= 1) texts.Destination(AddressText(wlan.frame, 0));
  if (wlan.addressesPresent >= 2) texts.Source(AddressText(wlan.frame, 1));
  FixedText<ZV_SUMMARY_TEXT> ssid;
  if (wlan.management.hasSsid) {
    CopyFrameText(ssid.text, sizeof ssid.text,
                  wlan.frame.Slice(header.length + wlan.management.ssidOffset, wlan.management.ssidLength));
  }
  WORD sequence = U16Le(wlan.frame, kSequenceControl);
  // The sequence number is the upper 12 bits and the fragment number the lower 4. For example,
  // 0x1235 gives SN 291 and FN 5.
  if (header.hasSequence && wlan.frame.Has(kSequenceControl + 2)) {
    texts.Summary("802.11: %s, SN = %u, FN = %u%s%s%s%s", SubtypeName(header.type, header.subtype), sequence >> 4u,
                  sequence & 0x0Fu, wlan.management.hasSsid ? ", SSID = \"" : "", ssid.c_str(),
                  wlan.management.hasSsid ? "\"" : "", wlan.body == Body::Protected ? ", Protected" : "");
  } else {
    texts.Summary("802.11: %s%s", SubtypeName(header.type, header.subtype),
                  wlan.body == Body::Protected ? ", Protected" : "");
  }
  texts.Protocol("802.11");
}

struct FlagBit {
  BYTE bit;
  const char* name;
  const FieldKey& key;
  const char* set;
  const char* clear;
};

// One row for each of the eight bits of the second frame control byte, in bit order.
const FlagBit kFlagBits[] = {
    {0, "To DS", kToDsKey, "To DS: to the distribution system", "To DS: not to the distribution system"},
    {1, "From DS", kFromDsKey, "From DS: from the distribution system", "From DS: not from the distribution system"},
    {2, "More Fragments", kMoreFragmentsKey, "More Fragments: more fragments follow", "More Fragments: none follow"},
    {3, "Retry", kRetryKey, "Retry: the frame is being retransmitted", "Retry: first transmission"},
    {4, "Power Management", kPowerKey, "Power Management: the station will sleep", "Power Management: active"},
    {5, "More Data", kMoreDataKey, "More Data: the access point has more buffered", "More Data: none buffered"},
    {6, "Protected", kProtectedKey, "Protected: the body is encrypted", "Protected: not protected"},
    {7, "+HTC/Order", kOrderKey, "+HTC/Order: set", "+HTC/Order: not set"},
};

const char* DsName(BYTE ds) {
  static const char* const kNames[] = {"not leaving the DS or an ad hoc network", "to the DS via an access point",
                                       "from the DS via an access point", "WDS, from one AP to another"};
  // Bit 0 is To DS and bit 1 is From DS, so index 1 means to the DS. The & 3 keeps the index in
  // range.
  return kNames[ds & 3];
}

void DescribeFrameControl(const WlanHeader& header, FieldNode* top, FieldTree& tree) {
  // For example, a Beacon (type 0, subtype 8) gives 0x08.
  BYTE typeSubtype = static_cast<BYTE>(header.type << 4 | header.subtype);
  FieldNode* control = tree.Add(top, Bytes(0, 2), "Frame Control", "Frame Control: Type/Subtype = %s(0x%04X)",
                                SubtypeName(header.type, header.subtype), typeSubtype);
  SetKey(control, kTypeSubtypeKey, typeSubtype);
  tree.Add(control, Bits(0, 0, 2), "Version", "Version = %u", header.version);
  static const char* const kTypeNames[] = {"Management", "Control", "Data", "Extension"};
  SetKey(tree.Add(control, Bits(0, 2, 2), "Type", "Type = %u(%s)", header.type, kTypeNames[header.type & 3]), kTypeKey,
         header.type);
  SetKey(tree.Add(control, Bits(0, 4, 4), "Subtype", "Subtype = %u", header.subtype), kSubtypeKey, header.subtype);
  FieldNode* flags = tree.Add(control, Bytes(1, 1), "Flags", "Flags = 0x%02X", header.flags);
  SetKey(flags, kFlagsKey, header.flags);
  BYTE ds = header.flags & 3;
  // One node for the two DS bits together. The loop below adds To DS and From DS again as single
  // bits.
  SetKey(tree.Add(flags, Bits(1, 0, 2), "DS Status", "DS Status = %u(%s)", ds, DsName(ds)), kDsKey, ds);
  for (const FlagBit& flag : kFlagBits) {
    bool set = (header.flags >> flag.bit & 1) != 0;
    SetKey(tree.Add(flags, Bits(1, flag.bit, 1), flag.name, "%s = %s",
                    BitString(header.flags, flag.bit, flag.bit, 8).c_str(), set ? flag.set : flag.clear),
           flag.key, set ? 1 : 0);
  }
}

// None maps to nullptr. DescribeAddresses skips None before dereferencing the result.
const FieldKey* RoleKey(AddressRole role) {
  switch (role) {
    case AddressRole::Receiver: return &kRaKey;
    case AddressRole::Transmitter: return &kTaKey;
    case AddressRole::Destination: return &kDaKey;
    case AddressRole::Source: return &kSaKey;
    case AddressRole::Bssid: return &kBssidKey;
    default: return nullptr;
  }
}

void DescribeAddresses(const WlanContext& wlan, FieldNode* top, FieldTree& tree) {
  for (DWORD index = 0; index < wlan.addressesPresent; ++index) {
    FixedText<18> text = AddressText(wlan.frame, index);
    // An address with two roles gets a node for each over the same 6 bytes. With both DS bits
    // clear, address 0 shows as Receiver Address and as Destination Address.
    for (AddressRole role : wlan.header.roles[index]) {
      if (role == AddressRole::None) continue;
      SetKey(tree.Add(top, Bytes(AddressOffset(index), 6), RoleName(role), "%s = %s", RoleName(role), text.c_str()),
             *RoleKey(role));
    }
  }
}

void DescribeSequenceAndQos(const WlanContext& wlan, FieldNode* top, FieldTree& tree) {
  const WlanHeader& header = wlan.header;
  const FrameView& frame = wlan.frame;
  if (header.hasSequence && frame.Has(kSequenceControl + 2)) {
    WORD sequence = U16Le(frame, kSequenceControl);
    SetKey(tree.Add(top, Bits(kSequenceControl, 0, 4), "Fragment Number", "Fragment Number = %u", sequence & 0x0Fu),
           kFragmentKey, sequence & 0x0Fu);
    SetKey(tree.Add(top, Bytes(kSequenceControl, 2), "Sequence Number", "Sequence Number = %u", sequence >> 4u),
           kSequenceKey, sequence >> 4u);
  }
  DWORD qos = QosOffset(header);
  // QoS control is shown only when its two bytes are in the frame.
  if (header.hasQos && frame.Has(qos + 2)) {
    WORD control = U16Le(frame, qos);
    FieldNode* node = tree.Add(top, Bytes(qos, 2), "QoS Control", "QoS Control = 0x%04X", control);
    SetKey(tree.Add(node, Bits(qos, 0, 4), "TID", "TID = %u", control & 0x0Fu), kTidKey, control & 0x0Fu);
    tree.Add(node, Bits(qos, 7, 1), "A-MSDU Present", "A-MSDU Present = %s", (control & kAmsduPresent) ? "yes" : "no");
  }
  // HT control follows QoS control when there is one, otherwise it sits at 24. For a QoS data
  // frame with four addresses, that is 30 + 2 = 32.
  DWORD ht = header.hasQos ? qos + 2 : 24;
  if (header.hasHtControl && frame.Has(ht + 4)) {
    tree.Add(top, Bytes(ht, 4), "HT Control", "HT Control = 0x%08X", frame.U32LittleEndian(ht));
  }
}

void DescribeBody(const WlanContext& wlan, FieldNode* top, FieldTree& tree) {
  DWORD start = wlan.header.length;
  // Zero when the frame ends at or before the header's end.
  DWORD rest = wlan.frame.Length() > start ? wlan.frame.Length() - start : 0;
  if (wlan.body == Body::Management) {
    // The body's start is passed so its nodes get offsets within the layer.
    DescribeManagementBody(wlan.header.subtype, wlan.frame.From(start), start, top, tree);
  } else if (wlan.body == Body::Protected) {
    tree.Add(top, Bytes(start, rest), "Protected Payload", "Protected Payload = %u bytes (encrypted, not decoded)",
             rest);
  } else if (tree.PayloadUndecoded()) {
    tree.Add(top, tree.Payload(), "802.11 Data", "802.11 Data: Length = %u%s", rest,
             wlan.body == Body::NotDecoded ? " (not decoded)" : "");
  }
}

void DescribeWlan(const WlanContext& wlan, FieldTree& tree) {
  const WlanHeader& header = wlan.header;
  // The top node spans the header length the layer accepted, which is the whole frame for
  // management and protected bodies.
  FieldNode* top = tree.Top(Bytes(0, wlan.layer.headerLength), "802.11: %s%s", SubtypeName(header.type, header.subtype),
                            wlan.body == Body::Protected ? ", Protected" : "");
  SetKey(top, kWlanKey);
  DescribeFrameControl(header, top, tree);
  // Bytes 2 and 3 lie within the 10 bytes AnalyzeWlan requires.
  WORD duration = U16Le(wlan.frame, 2);
  SetKey(tree.Add(top, Bytes(2, 2), "Duration", "Duration = %u microseconds", duration), kDurationKey, duration);
  DescribeAddresses(wlan, top, tree);
  DescribeSequenceAndQos(wlan, top, tree);
  DescribeBody(wlan, top, tree);
}

int AnswerWlan(const Query& query) {
  switch (query.code) {
    // Summary and field tree requests are built from the stored WlanContext. Any other query is
    // forwarded.
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gWlan, SummarizeWlan);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gWlan, DescribeWlan);
    case PA_QUERY_CHILD_PROTOCOLS: return gWlan.children.Answer(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kKeys);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterWlan() {
  // The entries bind to LLC, analyse, free the WlanContext and answer queries.
  return Register(gWlan, {BindWlan, AnalyzeEntry<AnalyzeWlan>, FreeContextEntry<WlanContext>, QueryEntry<AnswerWlan>});
}

}  // namespace zv::wlandecode

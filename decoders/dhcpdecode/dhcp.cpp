// DHCP (RFC 2131) and BOOTP (RFC 951): "DHCP", the fixed BOOTP fields, the magic cookie and
// the options (dhcp_options.cpp) of UDP ports 67 and 68. A message without the cookie is a
// plain BOOTP message. The library's one protocol; its load entry is at the end.
#include <array>

#include "decoders/dhcpdecode/dhcp_options.h"

namespace zv::dhcpdecode {

using namespace zv::decoder;

namespace {

Protocol gDhcp{"DHCP", "Dynamic Host Configuration Protocol(DHCP)", "DHCP"};

// BindDhcp asks the UDP decoder to hand both ports to "DHCP", so traffic to server and client
// alike reaches AnalyzeDhcp.
constexpr WORD kServerPort = 67;
constexpr WORD kClientPort = 68;
constexpr DWORD kFixedLength = 236;  // op .. file
constexpr DWORD kCookieLength = 4;
// Compared with the U32 read at offset 236; only on a match are options read from offset 240, and
// a message too short to hold it is treated as plain BOOTP.
constexpr DWORD kMagicCookie = 0x63825363;

struct DhcpContext {
  LayerContext layer;
  FrameView message;  // the whole message, within the frame being analysed
  BYTE messageType;   // option 53, 0 when absent
  // Nonzero only when the message holds the four cookie bytes and they match; DescribeDhcp reads
  // options only then.
  BYTE hasCookie;
};

constexpr FieldKey kDhcpKey{"dhcp", ZV_FIELD_PROTOCOL, "Dynamic Host Configuration Protocol", nullptr};
constexpr FieldKey kIdKey{"dhcp.id", ZV_FIELD_UNSIGNED, "Transaction ID", nullptr};
constexpr FieldKey kClientKey{"dhcp.ip.client", ZV_FIELD_IPV4, "Client IP Address", nullptr};
constexpr FieldKey kYourKey{"dhcp.ip.your", ZV_FIELD_IPV4, "Your IP Address", nullptr};
constexpr FieldKey kServerKey{"dhcp.ip.server", ZV_FIELD_IPV4, "Next Server IP Address", nullptr};
constexpr FieldKey kRelayKey{"dhcp.ip.relay", ZV_FIELD_IPV4, "Relay Agent IP Address", nullptr};
constexpr FieldKey kMacKey{"dhcp.hw.mac_addr", ZV_FIELD_HARDWARE, "Client MAC address", nullptr};

// The protocol's keys, then the options' (the list answered for PA_QUERY_FIELD_KEYS).
const FieldKey* const* DhcpKeys() {
  // Built once, on the first call: the seven protocol keys, then kDhcpOptionKeys up to its null,
  // stopping early so at least one slot stays null; with seven option keys, 14 of the 16 slots are
  // filled.
  static const std::array<const FieldKey*, 16> keys = [] {
    std::array<const FieldKey*, 16> list{&kDhcpKey, &kIdKey, &kClientKey, &kYourKey, &kServerKey, &kRelayKey, &kMacKey};
    size_t count = 7;
    for (const FieldKey* const* key = kDhcpOptionKeys; *key != nullptr && count + 1 < list.size(); ++key) {
      list[count++] = *key;
    }
    return list;  // the rest stays empty: the end of the list
  }();
  return keys.data();
}

int BindDhcp() {
  PROTOCOL_HANDLE udp = FindProtocol("UDP");
  // Without a UDP decoder nothing is bound; 0 is returned in both cases.
  if (udp == nullptr) return 0;
  for (WORD port : {kServerPort, kClientPort}) {
    ZV_BIND_PORT_REQUEST request{port, 0, "DHCP"};
    DWORD used = 0;
    udp->QueryHandler(nullptr, PA_QUERY_BIND_PORT, &request, sizeof request, nullptr, 0, &used);
  }
  return 0;
}

// Calls visit(at) for each option after the cookie up to End or the message's end; false
// when an option runs past the message.
template <typename Visit>
bool WalkOptions(const FrameView& message, Visit visit) {
  // Options start after the fixed fields and the cookie, at offset 240; Pad and End are single
  // bytes, and every other option is a code, a length, then that many value bytes.
  DWORD at = kFixedLength + kCookieLength;
  while (at < message.Length()) {
    BYTE code = message.U8(at);
    if (code == kPadOption || code == kEndOption) {
      visit(at);
      if (code == kEndOption) return true;
      ++at;
      continue;
    }
    // An option is visited only once its length byte and whole value lie inside the message, so
    // visitors read from at + 2 without further checks; e.g. code 53 with length 1 at 240 needs
    // 243 bytes, and the next option starts at 243.
    if (!message.Has(at + 2) || !message.Has(at + 2 + message.U8(at + 1))) return false;
    visit(at);
    at += 2u + message.U8(at + 1);
  }
  return true;
}

int AnalyzeDhcp(const LayerInput& input) {
  const FrameView& message = input.bytes;
  // The fixed fields that every Describe function reads without checks need 236 bytes; shorter
  // input is rejected outright.
  if (!message.Has(kFixedLength)) return PS_INVALID_PACKET;
  auto* dhcp = NewContext<DhcpContext>();
  if (dhcp == nullptr) return PS_INSUFFICIENT_MEMORY;
  dhcp->message = message;
  dhcp->hasCookie = message.Has(kFixedLength + kCookieLength) && message.U32(kFixedLength) == kMagicCookie;
  if (dhcp->hasCookie) {
    // Only option 53 with a length of exactly 1 sets the message type; a repeated option 53
    // overwrites the earlier one, and a value of 0 leaves the message shown as BOOTP.
    bool whole = WalkOptions(message, [&](DWORD at) {
      if (message.U8(at) == kMessageTypeOption && message.U8(at + 1) == 1) dhcp->messageType = message.U8(at + 2);
    });
    // A truncated option is recorded, but the layer is still accepted, spanning the whole message
    // with no child protocol; options before it still count.
    if (!whole) MarkMalformed(dhcp->layer, "an option runs past the message");
  }
  return AcceptLayer(gDhcp, dhcp, input, message.Length(), nullptr);
}

const char* OperationName(BYTE op) { return op == 1 ? "Boot Request" : op == 2 ? "Boot Reply" : "Unknown"; }

void SummarizeDhcp(const DhcpContext& dhcp, SummaryTexts& texts) {
  DWORD transaction = dhcp.message.U32(4);
  // A message type from option 53 labels the packet DHCP; otherwise the op byte gives a BOOTP Boot
  // Request or Boot Reply.
  if (dhcp.messageType != 0) {
    texts.Summary("DHCP: %s - Transaction ID 0x%08X", DhcpMessageTypeName(dhcp.messageType), transaction);
    texts.Protocol("DHCP");
  } else {
    texts.Summary("BOOTP: %s - Transaction ID 0x%08X", OperationName(dhcp.message.U8(0)), transaction);
    texts.Protocol("BOOTP");
  }
}

void DescribeAddresses(const FrameView& message, FieldTree& tree, FieldNode* top) {
  static const char* const kNames[4] = {"Client IP Address", "Your IP Address", "Next Server IP Address",
                                        "Relay Agent IP Address"};
  static const FieldKey* const kKeys[4] = {&kClientKey, &kYourKey, &kServerKey, &kRelayKey};
  for (DWORD i = 0; i < 4; ++i) {
    // The four addresses sit back to back from offset 12: i = 2 gives offset 20, the next-server
    // address.
    DWORD at = 12 + 4 * i;
    SetKey(tree.Add(top, Bytes(at, 4), kNames[i], "%s = %s", kNames[i], IpAddressText(message.U32(at)).c_str()),
           *kKeys[i], message.U32(at));
  }
  BYTE hardwareLength = message.U8(2);
  // Only a 6-byte hardware address is shown and keyed as a MAC; any other length is reported by
  // its count over the full 16-byte field.
  if (hardwareLength == 6) {
    BYTE address[6];
    message.Copy(28, address);
    SetKey(tree.Add(top, Bytes(28, 6), "Client Hardware Address", "Client Hardware Address = %s",
                    HardwareAddressText(address).c_str()),
           kMacKey);
  } else {
    tree.Add(top, Bytes(28, 16), "Client Hardware Address", "Client Hardware Address: %u bytes",
             static_cast<DWORD>(hardwareLength));
  }
  FixedText<3 * 128 + 1> name;
  // The server name (64 bytes at 44) and the boot file (128 bytes at 108) are cut at their first
  // zero byte, and an empty result shows as "not given"; 108 + 128 = 236 ends the fixed part.
  CopyFrameText(name.text, sizeof name.text, message.Slice(44, 64).BeforeZero());
  tree.Add(top, Bytes(44, 64), "Server Host Name", "Server Host Name = %s", name.text[0] ? name.c_str() : "not given");
  CopyFrameText(name.text, sizeof name.text, message.Slice(108, 128).BeforeZero());
  tree.Add(top, Bytes(108, 128), "Boot File Name", "Boot File Name = %s", name.text[0] ? name.c_str() : "not given");
}

void DescribeFixedFields(const FrameView& message, FieldTree& tree, FieldNode* top) {
  BYTE op = message.U8(0);
  tree.Add(top, Bytes(0, 1), "Message Type", "Message Type = %u(%s)", op, OperationName(op));
  tree.Add(top, Bytes(1, 1), "Hardware Type", "Hardware Type = %u%s", message.U8(1),
           message.U8(1) == 1 ? "(Ethernet)" : "");
  tree.Add(top, Bytes(2, 1), "Hardware Address Length", "Hardware Address Length = %u", message.U8(2));
  tree.Add(top, Bytes(3, 1), "Hops", "Hops = %u", message.U8(3));
  SetKey(tree.Add(top, Bytes(4, 4), "Transaction ID", "Transaction ID = 0x%08X", message.U32(4)), kIdKey,
         message.U32(4));
  tree.Add(top, Bytes(8, 2), "Seconds Elapsed", "Seconds Elapsed = %u", static_cast<DWORD>(message.U16(8)));
  WORD flags = message.U16(10);
  FieldNode* flagsNode = tree.Add(top, Bytes(10, 2), "Bootp Flags", "Bootp Flags = 0x%04X", flags);
  // The broadcast flag is the top bit of the flags word read at offset 10, tested as 0x8000.
  tree.Add(flagsNode, Bits(10, 7, 1), "Broadcast Flag", "Broadcast Flag = %s",
           (flags & 0x8000) != 0 ? "Broadcast" : "Unicast");
  DescribeAddresses(message, tree, top);
}

void DescribeDhcp(const DhcpContext& dhcp, FieldTree& tree) {
  const FrameView& message = dhcp.message;
  FieldNode* top = dhcp.messageType != 0
                       ? tree.Top(tree.Header(), "DHCP: %s - Transaction ID 0x%08X",
                                  DhcpMessageTypeName(dhcp.messageType), message.U32(4))
                       : tree.Top(tree.Header(), "BOOTP: %s - Transaction ID 0x%08X", OperationName(message.U8(0)),
                                  message.U32(4));
  SetKey(top, kDhcpKey);
  DescribeFixedFields(message, tree, top);
  // Without a cookie, the bytes after offset 236 stay undecoded: a 300-byte message shows 64 bytes
  // of vendor extensions, and rest cannot underflow because AnalyzeDhcp required 236 bytes.
  if (!dhcp.hasCookie) {
    DWORD rest = message.Length() - kFixedLength;
    if (rest != 0) tree.Add(top, Bytes(kFixedLength, rest), "Vendor Extensions", "Vendor Extensions: %u bytes", rest);
    return;
  }
  tree.Add(top, Bytes(kFixedLength, kCookieLength), "Magic Cookie", "Magic Cookie = DHCP");
  // The walk's result is not checked here; an option running past the message, already marked
  // malformed, simply ends the list, and Pad bytes add no node.
  WalkOptions(message, [&](DWORD at) {
    BYTE code = message.U8(at);
    if (code == kEndOption) tree.Add(top, Bytes(at, 1), "Option", "Option: (255) End");
    else if (code != kPadOption) DescribeDhcpOption(message, at, tree, top);
  });
}

int AnswerDhcp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gDhcp, SummarizeDhcp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gDhcp, DescribeDhcp);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, DhcpKeys());
    // Queries other than these three, child-protocol queries among them, are reported as
    // unsupported.
    default: return PS_UNSUPPORTED_QUERY;
  }
}

}  // namespace

}  // namespace zv::dhcpdecode

ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::dhcpdecode;
  // The host is attached before registering, and Register's result is the load's result.
  zv::decoder::AttachHost(host);
  return Register(gDhcp, {BindDhcp, AnalyzeEntry<AnalyzeDhcp>, FreeContextEntry<DhcpContext>, QueryEntry<AnswerDhcp>});
}

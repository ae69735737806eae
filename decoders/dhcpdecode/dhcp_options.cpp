// DHCP option names and values: RFC 2132 (the options of DHCP and BOOTP vendor extensions),
// RFC 3004 (user class), RFC 4702 (client FQDN), RFC 3046 (relay agent information),
// RFC 3442 (classless static routes). A value is shown by the option's kind: addresses,
// seconds, a number, text, the message type, the requested option codes, or hex bytes.
#include "decoders/dhcpdecode/dhcp_options.h"

#include <algorithm>

namespace zv::dhcpdecode {

using namespace zv::decoder;

namespace {

// Every option node gets kOptionTypeKey with its code; the five value keys below are set only
// through ValueKey.
constexpr FieldKey kOptionTypeKey{"dhcp.option.type", ZV_FIELD_UNSIGNED, "Option code", nullptr};
constexpr FieldKey kMessageTypeKey{"dhcp.option.dhcp", ZV_FIELD_UNSIGNED, "DHCP Message Type", nullptr};
constexpr FieldKey kRequestedKey{"dhcp.option.requested_ip_address", ZV_FIELD_IPV4, "Requested IP Address", nullptr};
constexpr FieldKey kServerIdKey{"dhcp.option.dhcp_server_id", ZV_FIELD_IPV4, "DHCP Server Identifier", nullptr};
constexpr FieldKey kHostNameKey{"dhcp.option.hostname", ZV_FIELD_TEXT, "Host Name", nullptr};
constexpr FieldKey kLeaseKey{"dhcp.option.ip_address_lease_time", ZV_FIELD_UNSIGNED, "IP Address Lease Time",
                             nullptr};
constexpr FieldKey kRequestItemKey{"dhcp.option.request_list_item", ZV_FIELD_UNSIGNED, "Parameter Request List Item",
                                   nullptr};

// The key of an option's own value, by code; empty for options without one.
const FieldKey* ValueKey(BYTE code) {
  // Only these five codes carry a value key; KeyOptionValue sets nothing for the rest.
  switch (code) {
    case 12: return &kHostNameKey;
    case 50: return &kRequestedKey;
    case 51: return &kLeaseKey;
    case 53: return &kMessageTypeKey;
    case 54: return &kServerIdKey;
    default: return nullptr;
  }
}

// How a value is shown: Addresses, Seconds, Number16, Number8, Text and MessageType put it on the
// option's own line when its length fits, Requests lists one child per byte, and Bytes shows hex
// below.
enum class Kind : BYTE { Bytes, Addresses, Seconds, Number16, Number8, Text, MessageType, Requests };

struct OptionEntry {
  BYTE code;
  const char* name;
  Kind kind;
};

// Codes not in this table are shown as Kind::Bytes and named "Unknown"; Pad and End are named by
// DhcpOptionName itself.
const OptionEntry kOptions[] = {
    {1, "Subnet Mask", Kind::Addresses},
    {2, "Time Offset", Kind::Seconds},
    {3, "Router", Kind::Addresses},
    {4, "Time Server", Kind::Addresses},
    {5, "Name Server", Kind::Addresses},
    {6, "Domain Name Server", Kind::Addresses},
    {7, "Log Server", Kind::Addresses},
    {12, "Host Name", Kind::Text},
    {13, "Boot File Size", Kind::Number16},
    {15, "Domain Name", Kind::Text},
    {17, "Root Path", Kind::Text},
    {19, "IP Forwarding", Kind::Number8},
    {23, "Default IP Time-to-Live", Kind::Number8},
    {26, "Interface MTU", Kind::Number16},
    {28, "Broadcast Address", Kind::Addresses},
    {33, "Static Route", Kind::Addresses},
    {40, "Network Information Service Domain", Kind::Text},
    {42, "Network Time Protocol Servers", Kind::Addresses},
    {43, "Vendor-Specific Information", Kind::Bytes},
    {44, "NetBIOS over TCP/IP Name Server", Kind::Addresses},
    {46, "NetBIOS over TCP/IP Node Type", Kind::Number8},
    {47, "NetBIOS over TCP/IP Scope", Kind::Text},
    {50, "Requested IP Address", Kind::Addresses},
    {51, "IP Address Lease Time", Kind::Seconds},
    {52, "Option Overload", Kind::Number8},
    {53, "DHCP Message Type", Kind::MessageType},
    {54, "DHCP Server Identifier", Kind::Addresses},
    {55, "Parameter Request List", Kind::Requests},
    {56, "Message", Kind::Text},
    {57, "Maximum DHCP Message Size", Kind::Number16},
    {58, "Renewal Time Value", Kind::Seconds},
    {59, "Rebinding Time Value", Kind::Seconds},
    {60, "Vendor class identifier", Kind::Text},
    {61, "Client identifier", Kind::Bytes},
    {66, "TFTP Server Name", Kind::Text},
    {67, "Bootfile name", Kind::Text},
    {77, "User Class Information", Kind::Bytes},
    {81, "Client Fully Qualified Domain Name", Kind::Bytes},
    {82, "Agent Information Option", Kind::Bytes},
    {119, "Domain Search", Kind::Bytes},
    {121, "Classless Static Route", Kind::Bytes},
    {252, "Private/Proxy autodiscovery", Kind::Text},
};

const OptionEntry* FindOption(BYTE code) {
  // A linear search over the table, returning nullptr for unlisted codes, Pad and End included.
  for (const OptionEntry& entry : kOptions) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// "a.b.c.d, e.f.g.h": the addresses of a list whose length is a multiple of four.
void AddAddresses(const FrameView& value, FieldTree& tree, FieldNode* node, DWORD at) {
  // Stops at the last whole address, so trailing 1 to 3 bytes get no node: a 10-byte value gives
  // two Address nodes, at the value's start and 4 bytes on.
  for (DWORD i = 0; i + 4 <= value.Length(); i += 4) {
    tree.Add(node, Bytes(at + i, 4), "Address", "Address = %s", IpAddressText(value.U32(i)).c_str());
  }
}

// The value's text for the option node's own line; empty for kinds shown below it.
FixedText<512> ValueText(Kind kind, const FrameView& value) {
  FixedText<512> text;
  DWORD length = value.Length();
  switch (kind) {
    case Kind::Addresses:
      // Addresses, Seconds and the numbers are formatted only when the length matches exactly;
      // e.g. a 12-byte Router list leaves the text empty, and DescribeDhcpOption lists its three
      // addresses below instead.
      if (length == 4) FormatText(text.text, sizeof text.text, "%s", IpAddressText(value.U32(0)).c_str());
      break;
    case Kind::Seconds:
      if (length == 4) FormatText(text.text, sizeof text.text, "%u seconds", value.U32(0));
      break;
    case Kind::Number16:
      if (length == 2) FormatText(text.text, sizeof text.text, "%u", static_cast<DWORD>(value.U16(0)));
      break;
    case Kind::Number8:
      if (length == 1) FormatText(text.text, sizeof text.text, "%u", static_cast<DWORD>(value.U8(0)));
      break;
    // Text is cut at its first zero byte; Requests and Bytes always return empty text.
    case Kind::Text: CopyFrameText(text.text, sizeof text.text, value.BeforeZero()); break;
    case Kind::MessageType:
      if (length == 1) FormatText(text.text, sizeof text.text, "%s", DhcpMessageTypeName(value.U8(0)));
      break;
    default: break;
  }
  return text;
}

// The bytes as hex digits, the first 64 of them, "..." after them when there are more.
FixedText<2 * 64 + 4> HexText(const FrameView& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  FixedText<2 * 64 + 4> hex;
  // At most 64 bytes become 128 digits, and the buffer's 4 extra chars hold "..." and the
  // terminating zero; a 70-byte value gives 128 digits, then "...".
  DWORD shown = bytes.Length() < 64 ? bytes.Length() : 64;
  char* out = hex.text;
  for (DWORD i = 0; i < shown; ++i) {
    *out++ = kDigits[bytes.U8(i) >> 4];
    *out++ = kDigits[bytes.U8(i) & 0x0F];
  }
  if (shown < bytes.Length()) out = std::copy_n("...", 3, out);
  *out = '\0';
  return hex;
}

// The option node's value key: numbers and addresses as read, text as shown.
void KeyOptionValue(FieldNode* node, BYTE code, Kind kind, const FrameView& value, const char* text) {
  const FieldKey* key = ValueKey(code);
  // Nothing is keyed when the shown text is empty; for the other kinds a nonempty text means the
  // length matched, so U8(0) or U32(0) reads inside the value.
  if (key == nullptr || text[0] == '\0') return;
  if (kind == Kind::Text) SetTextKey(node, *key, text);
  else if (kind == Kind::MessageType) SetKey(node, *key, value.U8(0));
  else SetKey(node, *key, value.U32(0));
}

}  // namespace

// Null-terminated; DhcpKeys copies these after the protocol's own keys.
const FieldKey* const kDhcpOptionKeys[] = {&kOptionTypeKey, &kMessageTypeKey, &kRequestedKey,   &kServerIdKey,
                                           &kHostNameKey,   &kLeaseKey,       &kRequestItemKey, nullptr};

const char* DhcpOptionName(BYTE code) {
  if (code == kPadOption) return "Padding";
  if (code == kEndOption) return "End";
  const OptionEntry* entry = FindOption(code);
  return entry == nullptr ? "Unknown" : entry->name;
}

const char* DhcpMessageTypeName(BYTE type) {
  static const char* const kTypes[] = {"Discover", "Offer",   "Request",  "Decline", "ACK",
                                       "NAK",      "Release", "Inform",   "Force Renew"};
  // Types 1 to 9 index the table from zero, so type 5 gives "ACK"; 0 and anything above 9 give
  // "Unknown".
  return type >= 1 && type <= 9 ? kTypes[type - 1] : "Unknown";
}

void DescribeDhcpOption(const FrameView& message, DWORD at, FieldTree& tree, FieldNode* parent) {
  BYTE code = message.U8(at);
  BYTE length = message.U8(at + 1);
  // The caller must already have checked that the length byte and the value lie inside the
  // message, as WalkOptions does before each visit; nothing here checks it.
  FrameView value = message.Slice(at + 2, length);
  const OptionEntry* entry = FindOption(code);
  Kind kind = entry == nullptr ? Kind::Bytes : entry->kind;
  FixedText<512> text = ValueText(kind, value);
  // With value text, the line reads like "Option: (51) IP Address Lease Time = 86400 seconds";
  // otherwise it holds only the code and name.
  FieldNode* node = text.text[0] != '\0'
                        ? tree.Add(parent, Bytes(at, 2u + length), "Option", "Option: (%u) %s = %s", code,
                                   DhcpOptionName(code), text.c_str())
                        : tree.Add(parent, Bytes(at, 2u + length), "Option", "Option: (%u) %s", code,
                                   DhcpOptionName(code));
  SetKey(node, kOptionTypeKey, code);
  KeyOptionValue(node, code, kind, value, text.c_str());
  tree.Add(node, Bytes(at + 1, 1), "Length", "Length = %u", length);
  // An address list of any length other than four has no text on the option's line, so its
  // addresses are listed below the option.
  if (kind == Kind::Addresses && length != 4) AddAddresses(value, tree, node, at + 2);
  if (kind == Kind::Requests) {
    // Each byte of a Parameter Request List is an option code named through the same table: a
    // value of 1, 3, 6 gives three items, Subnet Mask, Router and Domain Name Server.
    for (DWORD i = 0; i < length; ++i) {
      BYTE requested = value.U8(i);
      SetKey(tree.Add(node, Bytes(at + 2 + i, 1), "Parameter Request List Item",
                      "Parameter Request List Item = (%u) %s", requested, DhcpOptionName(requested)),
             kRequestItemKey, requested);
    }
  }
  // An empty Bytes value gets no Value node; the Length node still shows 0.
  if (kind == Kind::Bytes && length != 0) {
    tree.Add(node, Bytes(at + 2, length), "Value", "Value = %s", HexText(value).c_str());
  }
}

}  // namespace zv::dhcpdecode

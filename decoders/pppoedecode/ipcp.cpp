// IPCP (RFC 1332): "IPCP", the Internet Protocol Control Protocol's messages, reached
// from the PPPoE session stage. Their bodies: configure options (RFC 1332 section 3: IP
// addresses, Van Jacobson compression of RFC 1144, IP address; RFC 1877: primary and
// secondary DNS and NBNS addresses) and data.
#include "decoders/pppoedecode/ppp_control.h"
#include "decoders/pppoedecode/ppp_names.h"

namespace zv::pppoedecode {

using namespace zv::decoder;

namespace {

// An option is a type byte and a length byte, then its value at offset 2.
constexpr DWORD kOptionValue = 2;
constexpr BYTE kIpAddresses = 1;
constexpr BYTE kIpCompressionProtocol = 2;
constexpr WORD kVanJacobson = 0x002D;

// An option type whose value is one 4-byte IPv4 address, and the name it is shown under.
struct AddressOption {
  BYTE type;
  const char* name;
};

const AddressOption kAddressOptions[] = {
    {3, "Local Address"},  {129, "Primary DNS"},           {130, "Primary Netbios DNS"},
    {131, "Secondary DNS"}, {132, "Secondary Netbios DNS"},
};

const AddressOption* FindAddressOption(BYTE type) {
  for (const AddressOption& option : kAddressOptions) {
    if (option.type == type) return &option;
  }
  return nullptr;
}

void DescribeAddressOption(const FrameView& content, DWORD at, BYTE length, const AddressOption& kind,
                           FieldNode* top, FieldTree& tree) {
  // The address is read only when the option claims at least 6 bytes; a shorter option shows the
  // text of 0 and gets no address child.
  bool whole = length >= kOptionValue + 4;
  FixedText<16> address = IpAddressText(whole ? content.U32(at + kOptionValue) : 0);
  FieldNode* option = tree.Add(top, Bytes(at, length), "IPCP Option", "IPCP Option;Length = %u(0x%04X);Option: %s = %s",
                               length, length, kind.name, address.c_str());
  tree.Add(option, Bytes(at, 1), "Option type", "Option type: %s", kind.name);
  tree.Add(option, Bytes(at + 1, 1), "Option length", "Option length: %u(0x%02X)", length, length);
  if (whole) tree.Add(option, Bytes(at + kOptionValue, 4), kind.name, "%s: %s", kind.name, address.c_str());
}

void DescribeCompression(const FrameView& content, DWORD at, BYTE length, FieldNode* option, FieldTree& tree) {
  // An option shorter than 4 bytes has no protocol field, so only its type and length are shown.
  if (length < kOptionValue + 2) return;
  WORD protocol = content.U16(at + kOptionValue);
  bool vanJacobson = protocol == kVanJacobson;
  tree.Add(option, Bytes(at + kOptionValue, 2), "IP Compression Protocol", "IP Compression Protocol: 0X%02X%s",
           protocol, vanJacobson ? "(Van Jacobson Compressed TCP/IP)" : "");
  DWORD rest = at + kOptionValue + 2;
  // The two slot ids are shown only for Van Jacobson with at least 6 bytes; any other protocol
  // leaves everything after the protocol field to the data node.
  if (vanJacobson && length >= kOptionValue + 4) {
    BYTE maxSlot = content.U8(rest);
    BYTE compSlot = content.U8(rest + 1);
    tree.Add(option, Bytes(rest, 1), "Max Slot Id", "Max Slot Id: %u(0X%02X)", maxSlot, maxSlot);
    tree.Add(option, Bytes(rest + 1, 1), "Comp Slot Id", "Comp Slot Id: %u(0X%02X)", compSlot, compSlot);
    rest += 2;
  }
  // The difference is used only when rest lies before the option's end. Example: Van Jacobson with
  // length 6 ends exactly at the slots, so there is no data node; with length 8 there are 2 data
  // bytes.
  DWORD remaining = at + length - rest;
  if (rest < at + length) {
    tree.Add(option, Bytes(rest, remaining), "IP Compression Protocol Data",
             "IP Compression Protocol Data: Length=%u(0X%02X)", remaining, remaining);
  }
}

// Used for types outside the address table; every type other than 1 and 2 reads "Unknown".
const char* NumberedOptionName(BYTE type) {
  if (type == kIpAddresses) return "IP Addresses";
  if (type == kIpCompressionProtocol) return "IP Compression Protocol";
  return "Unknown";
}

void DescribeIpcpOption(const FrameView& content, DWORD at, BYTE type, BYTE length, FieldNode* top,
                        FieldTree& tree) {
  // Address types are checked first and get their own node layout.
  if (const AddressOption* address = FindAddressOption(type)) {
    DescribeAddressOption(content, at, length, *address, top, tree);
    return;
  }
  const char* name = NumberedOptionName(type);
  FieldNode* option = tree.Add(top, Bytes(at, length), "IPCP Option",
                               "IPCP Option;Length = %u(0x%04X);Option type = %u(%s)", length, length, type, name);
  tree.Add(option, Bytes(at, 1), "Option type", "Option type: %u(%s)", type, name);
  tree.Add(option, Bytes(at + 1, 1), "Option length", "Option length: %u(0x%02X)", length, length);
  if (type == kIpAddresses) {
    // IP Addresses data is shown raw: every byte after the type and length.
    DWORD dataLength = length - kOptionValue;
    tree.Add(option, Bytes(at + kOptionValue, dataLength), "IP Addresses Data", "IP Addresses Data: Length=%u(0X%02X)",
             dataLength, dataLength);
  } else if (type == kIpCompressionProtocol) {
    DescribeCompression(content, at, length, option, tree);
  }
}

// Only the ends of the code ranges are named: 1 to 4 are the configure messages, which carry
// options; 5 to 7 are terminate request, terminate ack and code reject, which carry data.
enum IpcpCode : BYTE {
  kConfigureRequest = 1,
  kConfigureReject = 4,
  kTerminateRequest = 5,
  kCodeReject = 7,
};

// Codes outside both ranges get no body nodes.
void DescribeIpcpBody(const ControlMessage& message, FieldNode* top, FieldTree& tree) {
  BYTE code = message.Code();
  if (code >= kConfigureRequest && code <= kConfigureReject) {
    WalkOptions(message, DescribeIpcpOption, top, tree);
  } else if (code >= kTerminateRequest && code <= kCodeReject) {
    DescribeData(message, kControlHeaderLength, top, tree);
  }
}

}  // namespace

Protocol gIpcp{"IPCP", "Internet Protocol Control Protocol(IPCP)", "PPPoE Internet Protocol Control Protocol"};
// Pairs the protocol with its names, the code namer and this body describer; the configure codes
// reach DescribeIpcpOption through WalkOptions.
const ControlProtocol kIpcpMessages{gIpcp, "Internet Protocol Control Protocol", "IPCP", IpcpCodeName,
                                    DescribeIpcpBody};

int RegisterIpcp() { return ControlProtocolEntries<kIpcpMessages>::Register(); }

}  // namespace zv::pppoedecode

// LCP (RFC 1661): "LCP", the Link Control Protocol's messages, reached from the PPPoE
// session stage and straight from Ethernet (type 0xC021). Their bodies: configure options
// (RFC 1661 section 6; the Async-Control-Character-Map, RFC 1662 section 7.1) with the
// authentication protocols PAP (RFC 1334) and CHAP (RFC 1994) and the Link Quality
// Report (RFC 1989); the rejected protocol, the magic numbers of echo and discard
// messages, and data (RFC 1661 section 5).
#include "decoders/pppoedecode/ppp_control.h"
#include "decoders/pppoedecode/ppp_names.h"

namespace zv::pppoedecode {

using namespace zv::decoder;

namespace {

// Protocol numbers looked for in the Authentication-Protocol and Quality-Protocol options.
constexpr WORD kPap = 0xC023;
constexpr WORD kChap = 0xC223;
constexpr WORD kLinkQualityReport = 0xC025;
// The CHAP algorithm byte that is shown as MD5; any other value shows "Unknown".
constexpr BYTE kChapMd5 = 5;

// Offsets inside an option: type, length, then the value.
constexpr DWORD kOptionValue = 2;

const char* AuthenticationProtocolName(WORD protocol) {
  if (protocol == kPap) return "Password Authentication Protocol";
  if (protocol == kChap) return "Challenge Handshake Authentication Protocol";
  // Any protocol other than PAP and CHAP gets this generic name.
  return "Customize Authentication Protocol";
}

// The protocol needs a 4-byte option. For CHAP only the algorithm byte at offset 4 is shown, and
// only when at least one byte follows; any other protocol gets a data node for all remaining
// bytes, even zero of them. Example: CHAP with length 5 leaves 1 byte, the algorithm.
void DescribeAuthentication(const FrameView& content, DWORD at, BYTE length, FieldNode* option, FieldTree& tree) {
  if (length < kOptionValue + 2) return;
  WORD protocol = content.U16(at + kOptionValue);
  tree.Add(option, Bytes(at + kOptionValue, 2), "Authentication Protocol", "Authentication Protocol: 0x%04X(%s)",
           protocol, AuthenticationProtocolName(protocol));
  DWORD dataLength = length - (kOptionValue + 2);
  if (protocol == kChap) {
    if (dataLength == 0) return;
    tree.Add(option, Bytes(at + 4, 1), "Authentication Protocol Algorithm", "Authentication Protocol Algorithm: %s",
             content.U8(at + 4) == kChapMd5 ? "MD5" : "Unknown");
  } else {
    tree.Add(option, Bytes(at + 4, dataLength), "Authentication Protocol Data",
             "Authentication Protocol Data: Length = %u(0x%x)", dataLength, dataLength);
  }
}

// Like authentication, but the data node is always added after the protocol; e.g. a Link Quality
// Report option of length 8 leaves 4 data bytes.
void DescribeQuality(const FrameView& content, DWORD at, BYTE length, FieldNode* option, FieldTree& tree) {
  if (length < kOptionValue + 2) return;
  WORD protocol = content.U16(at + kOptionValue);
  tree.Add(option, Bytes(at + kOptionValue, 2), "Quality Protocol", "Quality Protocol: 0x%04X(%s)", protocol,
           protocol == kLinkQualityReport ? "Link Quality Report" : "Unknown");
  DWORD dataLength = length - (kOptionValue + 2);
  tree.Add(option, Bytes(at + 4, dataLength), "Quality Protocol Data", "Quality Protocol Data: Length = %u(0x%x)",
           dataLength, dataLength);
}

// Every option gets a node spanning its claimed length plus type and length children; only types 1
// to 5 are decoded further, and each value is read only when the length covers it.
void DescribeLcpOption(const FrameView& content, DWORD at, BYTE type, BYTE length, FieldNode* top, FieldTree& tree) {
  const char* name = LcpOptionName(type);
  FieldNode* option = tree.Add(top, Bytes(at, length), "LCP Option",
                               "LCP Option, Length = %u(0x%04X), Option type = %u(%s)", length, length, type, name);
  tree.Add(option, Bytes(at, 1), "Option type", "Option type: %u(%s)", type, name);
  tree.Add(option, Bytes(at + 1, 1), "Option length", "Option length: %u(0x%02X)", length, length);
  const DWORD value = at + kOptionValue;
  switch (type) {
    case 1:
      if (length >= kOptionValue + 2) {
        WORD mru = content.U16(value);
        tree.Add(option, Bytes(value, 2), "Maximum Receive Unit", "Maximum Receive Unit: %u(0x%08X)", mru, mru);
      }
      break;
    case 2:
      if (length >= kOptionValue + 4) {
        DWORD map = content.U32(value);
        tree.Add(option, Bytes(value, 4), "Async Control Character Map", "Async Control Character Map: %u(0x%08X)",
                 map, map);
      }
      break;
    case 3: DescribeAuthentication(content, at, length, option, tree); break;
    case 4: DescribeQuality(content, at, length, option, tree); break;
    case 5:
      if (length >= kOptionValue + 4) {
        DWORD magic = content.U32(value);
        tree.Add(option, Bytes(value, 4), "Magic Number", "Magic Number: %u(0x%08X)", magic, magic);
      }
      break;
    default: break;
  }
}

// Codes 1 to 4 carry options, 5 to 7 data, 8 a rejected protocol, and 9 to 11 a magic number
// followed by data.
enum LcpCode : BYTE {
  kConfigureRequest = 1,
  kConfigureReject = 4,
  kTerminateRequest = 5,
  kCodeReject = 7,
  kProtocolReject = 8,
  kEchoRequest = 9,
  kEchoReply = 10,
  kDiscardRequest = 11,
};

// Called only for codes 9 to 11, so the default branch is the Discard Request.
void DescribeMagic(const ControlMessage& message, FieldNode* top, FieldTree& tree) {
  const DWORD at = kControlHeaderLength;
  // Without the 4 magic bytes nothing is shown, not even the data.
  if (!message.Content().Has(at + 4)) return;
  DWORD magic = message.bytes.U32(at);
  switch (message.Code()) {
    case kEchoRequest:
      tree.Add(top, Bytes(at, 4), "Echo Request", "Echo Request Magic = 0x%04X", magic);
      break;
    case kEchoReply:
      tree.Add(top, Bytes(at, 4), "Echo Reply", "Echo Reply Magic = 0x%04X", magic);
      break;
    default:
      tree.Add(top, Bytes(at, 4), "Discard Request", "Discard Request Magic = 0x%04X", magic);
      break;
  }
  // Whatever follows the magic number is shown as data.
  DescribeData(message, at + 4, top, tree);
}

void DescribeLcpBody(const ControlMessage& message, FieldNode* top, FieldTree& tree) {
  BYTE code = message.Code();
  if (code >= kConfigureRequest && code <= kConfigureReject) {
    WalkOptions(message, DescribeLcpOption, top, tree);
  } else if (code >= kTerminateRequest && code <= kCodeReject) {
    DescribeData(message, kControlHeaderLength, top, tree);
  } else if (code == kProtocolReject) {
    // A Protocol-Reject with fewer than 2 bytes after the header gets no body; otherwise the
    // rejected number comes first and the rest follows as data.
    if (!message.Content().Has(kControlHeaderLength + 2)) return;
    WORD rejected = message.bytes.U16(kControlHeaderLength);
    tree.Add(top, Bytes(kControlHeaderLength, 2), "Rejected Protocol", "Rejected Protocol = 0x%04X(%s)", rejected,
             PppProtocolName(rejected));
    DescribeData(message, kControlHeaderLength + 2, top, tree);
  } else if (code >= kEchoRequest && code <= kDiscardRequest) {
    DescribeMagic(message, top, tree);
  }
}

}  // namespace

Protocol gLcp{"LCP", "Link Control Protocol(LCP)", "PPPoE Link Control Protocol"};
// Pairs LCP with its names, the code namer and this body describer; the configure codes reach
// DescribeLcpOption through WalkOptions.
const ControlProtocol kLcpMessages{gLcp, "Link Control Protocol", "LCP", LcpCodeName, DescribeLcpBody};

int RegisterLcp() { return ControlProtocolEntries<kLcpMessages>::Register(); }

}  // namespace zv::pppoedecode

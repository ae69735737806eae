// Building PPPoE frames for tests: discovery frames with tags, session frames with PPP
// control messages and their options.
#pragma once

#include "tests/decoders/dns_message.h"
#include "tests/support/analysis_helpers.h"

namespace zv::test::pppoe {

using dns::U16;
using dns::U32;

constexpr WORD kDiscovery = 0x8863;
constexpr WORD kSession = 0x8864;
constexpr WORD kSessionId = 0x2A11;

// The 6-byte PPPoE header; `length` is the header's Length field.
inline Bytes Header(BYTE versionAndType, BYTE code, WORD session, WORD length) {
  return Concat({{versionAndType, code}, U16(session), U16(length)});
}

inline Bytes Tag(WORD type, const Bytes& value) {
  return Concat({U16(type), U16(static_cast<WORD>(value.size())), value});
}

inline Bytes Text(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

inline Bytes DiscoveryFrame(BYTE code, WORD session, const Bytes& tags) {
  return EthernetFrame(kBroadcast, kStationA, kDiscovery,
                       Concat({Header(0x11, code, session, static_cast<WORD>(tags.size())), tags}));
}

// A session frame whose Length field counts the PPP protocol number and the message.
inline Bytes SessionFrame(WORD pppProtocol, const Bytes& message) {
  return EthernetFrame(kStationB, kStationA, kSession,
                       Concat({Header(0x11, 0x00, kSessionId, static_cast<WORD>(message.size() + 2)),
                               U16(pppProtocol), message}));
}

// An LCP, PAP or IPCP message: code, identifier, Length (the whole message), body.
inline Bytes Message(BYTE code, BYTE identifier, const Bytes& body) {
  return Concat({{code, identifier}, U16(static_cast<WORD>(body.size() + 4)), body});
}

inline Bytes Option(BYTE type, const Bytes& value) {
  return Concat({{type, static_cast<BYTE>(value.size() + 2)}, value});
}

}  // namespace zv::test::pppoe

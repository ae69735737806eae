/*
 * Maps a 16-bit PPP protocol number to its display name by a linear search of a fixed table, and
 * answers "Unknown" for numbers that are not listed.
 */
#include "sdk/ppp_protocol_names.h"

namespace zv::decoder {

namespace {

struct NamedProtocol {
  WORD protocol;
  const char* name;
};

// Network-layer numbers and their control protocols pair up by the top bit, as 0x0021 and 0x8021
// do. The first row with a given number wins, so a duplicate row would never be shown.
const NamedProtocol kPppProtocols[] = {
    {0x0001, "Padding Protocol"},
    {0x0021, "Internet Protocol"},
    {0x0023, "OSI Network Layer"},
    {0x0025, "Xerox NS IDP"},
    {0x0027, "DECnet Phase IV"},
    {0x0029, "Appletalk"},
    {0x002B, "Novell IPX"},
    {0x002D, "Van Jacobson Compressed TCP/IP"},
    {0x002F, "Van Jacobson Uncompressed TCP/IP"},
    {0x0031, "Bridging PDU"},
    {0x0033, "Stream Protocol (ST-II)"},
    {0x0035, "Banyan Vines"},
    {0x0039, "AppleTalk EDDP"},
    {0x003B, "AppleTalk SmartBuffered"},
    {0x003D, "Multi-Link"},
    {0x00FD, "1st choice compression"},
    {0x0201, "802.1d Hello Packets"},
    {0x0203, "IBM Source Routing BPDU"},
    {0x0231, "Luxcom"},
    {0x0233, "Sigma Network Systems"},
    {0x8021, "Internet Protocol Control Protocol"},
    {0x8023, "OSI Network Layer Control Protocol"},
    {0x8025, "Xerox NS IDP Control Protocol"},
    {0x8027, "DECnet Phase IV Control Protocol"},
    {0x8029, "Appletalk Control Protocol"},
    {0x802B, "Novell IPX Control Protocol"},
    {0x8031, "Bridging NCP"},
    {0x8033, "Stream Protocol Control Protocol"},
    {0x8035, "Banyan Vines Control Protocol"},
    {0x803D, "Multi-Link Control Protocol"},
    {0x80FD, "Compression Control Protocol"},
    {0xC021, "Link Control Protocol"},
    {0xC023, "Password Authentication Protocol"},
    {0xC025, "Link Quality Report"},
    {0xC223, "Challenge Handshake Authentication Protocol"},
};

}  // namespace

// The returned pointer is a string literal with static storage and is never null, so callers may
// keep it without copying.
const char* PppProtocolName(WORD protocol) {
  for (const NamedProtocol& row : kPppProtocols) {
    if (row.protocol == protocol) return row.name;
  }
  return "Unknown";
}

}  // namespace zv::decoder

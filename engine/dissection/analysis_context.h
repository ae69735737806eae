// The record of one analysis: the protocol path the decoders reported, their start
// offsets, and the last link, network and transport addresses reported.
#pragma once

#include <vector>

#include "sdk/zvsdk.h"

// A link address the frame does not hold (a Linux cooked frame names only its sender).
enum : BYTE { kLinkSourceMissing = 1, kLinkDestinationMissing = 2 };

struct PACKET_ANALYST_CONTEXT {
  ZV_CATPURE_DATA_PACKET* Packet = nullptr;
  BYTE Flags = 0;
  std::vector<PROTOCOL_HANDLE> PathProtocols;  // outermost first
  std::vector<DWORD> PathOffsets;              // start offset of each path entry, bytes
  DWORD Offset = 0;                            // running offset: header lengths so far

  BYTE LinkAddressesSet = 0;
  BYTE LinkAddressesMissing = 0;  // kLinkSourceMissing, kLinkDestinationMissing
  BYTE LinkSource[6] = {};        // zero when missing
  BYTE LinkDestination[6] = {};
  DWORD LinkPayloadLength = 0;

  BYTE NetworkAddressesSet = 0;
  DWORD NetworkSource = 0;       // network order
  DWORD NetworkDestination = 0;  // network order
  DWORD NetworkPayloadLength = 0;

  BYTE PortsSet = 0;
  WORD SourcePort = 0;       // network order
  WORD DestinationPort = 0;  // network order
  DWORD TransportPayloadLength = 0;

  BYTE Spare = 0;
};

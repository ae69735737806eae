// A packet's medium and the link type of its frame. Ethernet frames are medium 0 (as are
// the driver's WAN frames, medium 3), raw IPv4 frames medium 15 (the IP root), and a frame
// of any other link type L (the LINKTYPE_ value stored in pcap and pcapng files) is medium
// 0x10000 + L, a range no adapter reports. libpcap's DLT_ values differ from the stored
// LINKTYPE_ values for a few link types (DLT_RAW is 12 here, LINKTYPE_RAW 101): convert
// at the libpcap boundary.
#pragma once

#include <string>

#include "platform/driver/driver_interface.h"

constexpr DWORD kLinkTypeEthernet = 1;
constexpr DWORD kLinkTypeRaw = 101;
constexpr DWORD kLinkTypeRadiotap = 127;
constexpr DWORD kLinkTypeIpv4 = 228;
constexpr DWORD kLinkTypeLinuxCooked2 = 276;
constexpr DWORD kLinkTypeMediumBase = 0x10000;
constexpr DWORD kLargestLinkType = 0xFFFF;  // pcapng stores 16 bits

// The medium of a frame of link type L (L at most kLargestLinkType).
DWORD MediumOfLinkType(DWORD linkType);
// The link type a medium's frames have: true for 0, 3, 15 and the link type range.
bool LinkTypeOfMedium(DWORD medium, DWORD* linkType);

// libpcap's DLT_ value and the LINKTYPE_ value of files, both ways.
DWORD LinkTypeFromDlt(int dlt);
int DltFromLinkType(DWORD linkType);

// libpcap's name of a link type ("EN10MB", "LINUX_SLL2"); "USER0" to "USER15" for the
// private-use types 147 to 162, which libpcap leaves unnamed; "LINKTYPE_L" for any other
// value libpcap does not name.
std::string LinkTypeName(DWORD linkType);

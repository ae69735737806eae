/*
 * Converts between driver media, stored link types and libpcap DLT_ values; the renumbering table
 * is searched linearly in both directions, and any value it does not list passes through as the
 * same number.
 */
#include "platform/driver/link_type_medium.h"

#include <pcap/pcap.h>

namespace {

// The link types whose libpcap DLT_ value is not their LINKTYPE_ value on Linux.
struct LinkTypeDlt {
  DWORD linkType;
  int dlt;
};
// Only these three pairs are translated; every other link type is taken to have the same number as
// DLT_ and as LINKTYPE_.
constexpr LinkTypeDlt kRenumbered[] = {
    {100, DLT_ATM_RFC1483}, {101, DLT_RAW},       {102, DLT_SLIP_BSDOS},
};

// The private-use link types, which libpcap does not name.
constexpr DWORD kLinkTypeUser0 = 147;
constexpr DWORD kLinkTypeUser15 = 162;

}  // namespace

DWORD MediumOfLinkType(DWORD linkType) {
  if (linkType == kLinkTypeEthernet) return ZV_MEDIUM_802_3;
  if (linkType == kLinkTypeIpv4) return ZV_MEDIUM_CONNECTION_IP;
  // The mask keeps the result inside the base range: link type 127 gives 0x1007F, and a value
  // above 0xFFFF keeps only its low 16 bits.
  return kLinkTypeMediumBase + (linkType & kLargestLinkType);
}

bool LinkTypeOfMedium(DWORD medium, DWORD* linkType) {
  DWORD found = 0;
  if (medium == ZV_MEDIUM_802_3 || medium == ZV_MEDIUM_WAN) {
    found = kLinkTypeEthernet;
  } else if (medium == ZV_MEDIUM_CONNECTION_IP) {
    found = kLinkTypeIpv4;
  } else if (medium >= kLinkTypeMediumBase && medium - kLinkTypeMediumBase <= kLargestLinkType) {
    found = medium - kLinkTypeMediumBase;
  } else {
    return false;
  }
  if (linkType != nullptr) *linkType = found;
  return true;
}

DWORD LinkTypeFromDlt(int dlt) {
  for (const LinkTypeDlt& entry : kRenumbered) {
    if (entry.dlt == dlt) return entry.linkType;
  }
  return static_cast<DWORD>(dlt);
}

int DltFromLinkType(DWORD linkType) {
  for (const LinkTypeDlt& entry : kRenumbered) {
    if (entry.linkType == linkType) return entry.dlt;
  }
  return static_cast<int>(linkType);
}

std::string LinkTypeName(DWORD linkType) {
  const char* name = pcap_datalink_val_to_name(DltFromLinkType(linkType));
  if (name != nullptr) return name;
  // For example, 150 without a libpcap name becomes "USER3".
  if (linkType >= kLinkTypeUser0 && linkType <= kLinkTypeUser15) return "USER" + std::to_string(linkType - kLinkTypeUser0);
  return "LINKTYPE_" + std::to_string(linkType);
}

/*
 * Names the root decoder of a medium: the connection monitor's TCP and UDP media directly, and any
 * other medium through its link type and a fixed table.
 */
#include "engine/dissection/medium_roots.h"

#include "platform/driver/link_type_medium.h"

namespace {

struct LinkTypeRoot {
  DWORD linkType;
  const char* root;
};

constexpr LinkTypeRoot kLinkTypeRoots[] = {
    {kLinkTypeEthernet, "ETHERNET"}, {kLinkTypeIpv4, "IP"},  {101, "RAWIP"},   {229, "RAWIP"},
    {113, "SLL"},                    {276, "SLL2"},          {0, "NULL"},      {108, "LOOP"},
    {9, "PPP"},                      {50, "PPP-HDLC"},       {104, "CHDLC"},   {127, "RADIOTAP"},
    {105, "802.11"},
};

}  // namespace

const char* RootProtocolName(DWORD medium) {
  if (medium == ZV_MEDIUM_CONNECTION_TCP) return "TCP";
  if (medium == ZV_MEDIUM_CONNECTION_UDP) return "UDP";
  DWORD linkType = 0;
  if (!LinkTypeOfMedium(medium, &linkType)) return nullptr;
  // The first matching entry wins; a link type absent from the table, or a medium with no link
  // type, gives null.
  for (const LinkTypeRoot& entry : kLinkTypeRoots) {
    if (entry.linkType == linkType) return entry.root;
  }
  return nullptr;
}

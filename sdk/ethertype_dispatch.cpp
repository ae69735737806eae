/*
 * Maps EtherType values to protocol handles through a fixed table of name rows. Bind looks up each
 * row's name and stores the handle at the same index in handles_. Protocol, called after Bind,
 * returns the handle of the first row whose type matches.
 */
#include "sdk/ethertype_dispatch.h"

#include "sdk/decoder_host.h"

namespace zv::decoder {

namespace {

struct DispatchRow {
  WORD ethertype;
  const char* protocolName;
};

// The row order is the handle order. 0x8100 and 0x88A8 both resolve to the one "VLAN" protocol.
constexpr DispatchRow kRows[] = {
    {0x0800, "IP"},       {0x0806, "ARP"},      {0x8035, "RARP"}, {0x8137, "IPX"},
    {0x8863, "PPPoE DS"}, {0x8864, "PPPoE SS"}, {0xC021, "LCP"},  {0xC023, "PAP"},
    {0x8021, "IPCP"},     {0x8100, "VLAN"},     {0x88A8, "VLAN"}, {0x86DD, "IPv6"},
};

}  // namespace

void EthertypeDispatch::Bind() {
  // This keeps the table and handles_ the same length.
  static_assert(sizeof kRows / sizeof kRows[0] == kEntries);
  for (int i = 0; i < kEntries; ++i) handles_[i] = FindProtocol(kRows[i].protocolName);
}

PROTOCOL_HANDLE EthertypeDispatch::Protocol(WORD ethertype) const {
  for (int i = 0; i < kEntries; ++i) {
    if (kRows[i].ethertype == ethertype) return handles_[i];
  }
  return nullptr;
}

}  // namespace zv::decoder

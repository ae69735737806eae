// Runs arbitrary bytes through the capture-time pass, the summary and the field tree, with
// every built decoder library loaded, and checks that every text stays inside its buffer
// and every field inside the frame. Each input is analysed once as an Ethernet frame
// (medium 0, from an adapter) and once as each connection-monitor packet (media 15, 16
// and 17: an IP packet, a TCP and a UDP segment, without an adapter, as the connection
// monitor delivers them), so the same seeds reach the IP, TCP and UDP roots directly.
// Then the input's first byte chooses a link type of the table below and the rest is
// analysed once more as a frame of that link type's medium (0x10000 + the LINKTYPE value),
// which reaches the roots of Linux cooked capture, raw IP, loopback, PPP, Cisco HDLC,
// radiotap and 802.11, and a link type no decoder takes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/dissection/field_nodes.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/packets/adapter_block.h"
#include "engine/packets/packet.h"
#include "engine/profiles/packet_classification.h"
#include "engine/startup/engine_startup.h"
#include "fuzz/decoder_fuzz_checks.h"

using namespace zv::fuzz;

namespace {

// An enabled hardware-address table, so the filter match runs on every frame.
void EnableEthernetFilter() {
  PROTOCOL_HANDLE ethernet = nullptr;
  Check(PsFindProtocol(&ethernet, "ETHERNET") == PS_SUCCESS);
  ZV_ETHERNET_FILTER entries[2];
  std::memset(entries, 0, sizeof entries);
  entries[0].Mode = 0;
  entries[0].Station1.AddressType = ZV_ADDRESS_MAC;
  std::memset(entries[0].Station1.Address, 0xAB, 6);
  entries[0].Station2.AddressType = ZV_ADDRESS_MAC;
  entries[0].Station2.Flags = ZV_ADDRESS_ANY;
  entries[1] = entries[0];
  entries[1].Mode = 1;
  entries[1].Direction = 2;
  entries[1].FilterType = 0x0800;
  DWORD used = 0;
  DWORD on = 1;
  ethernet->QueryHandler(nullptr, PA_QUERY_SET_FILTER_TABLE, entries, sizeof entries, nullptr, 0, &used);
  ethernet->QueryHandler(nullptr, PA_QUERY_SET_FILTER_ENABLE, &on, sizeof on, nullptr, 0, &used);
}

// Frames come from an adapter, as captured ones do: the IP decoder refuses frames that
// have none (connection-monitor packets), and everything above IP would go unfuzzed.
ZV_ADAPTER_OPEN_BLOCK* gAdapter = nullptr;

constexpr DWORD kMedia[] = {ZV_MEDIUM_802_3, ZV_MEDIUM_CONNECTION_IP, ZV_MEDIUM_CONNECTION_TCP,
                            ZV_MEDIUM_CONNECTION_UDP};

// LINKTYPE values in the order the first byte picks them; tests/data/linktypes/
// make_captures.py writes its seeds with the index of their link type first.
constexpr DWORD kLinkTypes[] = {113, 276, 101, 229, 0, 108, 9, 50, 104, 127, 105, 147};
constexpr DWORD kLinkMediumBase = 0x10000;

// ZV_FUZZ_LINKTYPES ("127,105") keeps every input to those link types, so one decoder
// library gets all the runs: the first byte still picks from the table above, and a pick
// outside the chosen ones falls on one of them.
std::vector<DWORD> gChosenLinkTypes;

void ChooseLinkTypes(const char* list) {
  for (const char* at = list; *at != '\0';) {
    char* end = nullptr;
    gChosenLinkTypes.push_back(static_cast<DWORD>(std::strtoul(at, &end, 10)));
    Check(end != at);
    at = *end == ',' ? end + 1 : end;
  }
}

DWORD PickLinkType(uint8_t first) {
  DWORD picked = kLinkTypes[first % (sizeof kLinkTypes / sizeof kLinkTypes[0])];
  if (gChosenLinkTypes.empty()) return picked;
  for (DWORD chosen : gChosenLinkTypes) {
    if (chosen == picked) return picked;
  }
  return gChosenLinkTypes[first % gChosenLinkTypes.size()];
}

void AnalyseAs(DWORD medium, const uint8_t* data, size_t size) {
  // Only connection-monitor packets come without an adapter; frames of every link type
  // are captured or read through one.
  const bool connectionPacket = medium >= ZV_MEDIUM_CONNECTION_IP && medium <= ZV_MEDIUM_CONNECTION_UDP;
  ZV_ADAPTER_OPEN_BLOCK* adapter = connectionPacket ? nullptr : gAdapter;
  ZV_CATPURE_DATA_PACKET* packet = PsCreateSendPacket(adapter, data, static_cast<DWORD>(size));
  Check(packet != nullptr);
  packet->Header.MediumType = medium;
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();

  PACKET_ANALYST_CONTEXT context;
  int verdict = PsClassifyPacket(packet, &context, true, summary.get());
  if (verdict == PS_SUCCESS) CheckSummary(*summary);
  Check(context.PathProtocols.size() == context.PathOffsets.size());

  if (PsGetPacketSummary(packet, summary.get()) == PS_SUCCESS) CheckSummary(*summary);

  ZV_PACKET_FIELD_NODE* tree = nullptr;
  if (PsGetPacketFieldTree(packet, &tree) == PS_SUCCESS) CheckNodes(tree, uint64_t{size} * 8);
  if (tree != nullptr) PsFreeFieldNodes(tree, 1, 1);

  PsDereferencePacket(packet);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UsePrivateDirectories();
  if (const char* list = std::getenv("ZV_FUZZ_LINKTYPES")) ChooseLinkTypes(list);
  Check(PsInitialize() == PS_SUCCESS);
  Check(PsLoadProtocolAnalysts() == PS_SUCCESS);
  EnableEthernetFilter();
  gAdapter = CreateAdapterBlock("fuzz adapter", "fuzz0");
  Check(gAdapter != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65535) return -1;
  if (gChosenLinkTypes.empty()) {
    for (DWORD medium : kMedia) AnalyseAs(medium, data, size);
  }
  if (size > 0) AnalyseAs(kLinkMediumBase + PickLinkType(data[0]), data + 1, size - 1);
  return 0;
}

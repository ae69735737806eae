// Runs arbitrary bytes as the payload of a TCP segment or UDP datagram to an application
// decoder's port (HTTP, FTP, DNS over TCP, mDNS, DHCP, NTP, TLS), inside a fixed Ethernet
// and IPv4 frame, through the summary, the field tree and the malformed mark, with every
// built decoder library loaded. ZV_FUZZ_APP names the one application to fuzz (one
// library at a time); without it the first input byte chooses.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/dissection/field_nodes.h"
#include "engine/dissection/malformed_mark.h"
#include "engine/packets/adapter_block.h"
#include "engine/packets/packet.h"
#include "engine/startup/engine_startup.h"
#include "fuzz/decoder_fuzz_checks.h"

using namespace zv::fuzz;

namespace {

struct Application {
  const char* name;
  BYTE transport;  // 6 TCP, 17 UDP
  WORD port;
};

constexpr Application kApplications[] = {
    {"http", 6, 80}, {"ftp", 6, 21}, {"dns-tcp", 6, 53}, {"mdns", 17, 5353},
    {"dhcp", 17, 67}, {"ntp", 17, 123}, {"tls", 6, 443},
};
constexpr size_t kApplicationCount = sizeof kApplications / sizeof kApplications[0];

const Application* gChosen = nullptr;  // from ZV_FUZZ_APP; empty: the first byte chooses
ZV_ADAPTER_OPEN_BLOCK* gAdapter = nullptr;

void Put16(std::vector<BYTE>& frame, size_t at, WORD value) {
  frame[at] = static_cast<BYTE>(value >> 8);
  frame[at + 1] = static_cast<BYTE>(value);
}

// Ethernet, IPv4 (no options) and the transport header of the application, then payload.
std::vector<BYTE> Frame(const Application& application, const uint8_t* payload, size_t size) {
  size_t transport = application.transport == 6 ? 20 : 8;
  std::vector<BYTE> frame(14 + 20 + transport, 0);
  frame[12] = 0x08;
  frame[14] = 0x45;
  Put16(frame, 16, static_cast<WORD>(20 + transport + size));
  frame[22] = 64;
  frame[23] = application.transport;
  const BYTE addresses[8] = {192, 0, 2, 10, 198, 51, 100, 20};
  std::memcpy(frame.data() + 26, addresses, sizeof addresses);
  Put16(frame, 34, 40000);
  Put16(frame, 36, application.port);
  if (application.transport == 6) {
    frame[46] = 0x50;
    frame[47] = 0x18;
  } else {
    Put16(frame, 38, static_cast<WORD>(8 + size));
  }
  frame.insert(frame.end(), payload, payload + size);
  return frame;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UsePrivateDirectories();
  if (const char* name = std::getenv("ZV_FUZZ_APP")) {
    for (const Application& application : kApplications) {
      if (std::strcmp(application.name, name) == 0) gChosen = &application;
    }
    Check(gChosen != nullptr);
  }
  Check(PsInitialize() == PS_SUCCESS);
  Check(PsLoadProtocolAnalysts() == PS_SUCCESS);
  gAdapter = CreateAdapterBlock("fuzz adapter", "fuzz0");
  Check(gAdapter != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 60000) return -1;
  const Application* application = gChosen;
  if (application == nullptr) {
    if (size == 0) return -1;
    application = &kApplications[data[0] % kApplicationCount];
    ++data;
    --size;
  }
  std::vector<BYTE> frame = Frame(*application, data, size);
  ZV_CATPURE_DATA_PACKET* packet = PsCreateSendPacket(gAdapter, frame.data(), static_cast<DWORD>(frame.size()));
  Check(packet != nullptr);
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  if (PsGetPacketSummary(packet, summary.get()) == PS_SUCCESS) CheckSummary(*summary);
  ZV_PACKET_FIELD_NODE* tree = nullptr;
  if (PsGetPacketFieldTree(packet, &tree) == PS_SUCCESS) CheckNodes(tree, uint64_t{frame.size()} * 8);
  if (tree != nullptr) PsFreeFieldNodes(tree, 1, 1);
  BYTE malformed = 0;
  Check(PsIsPacketMalformed(packet, &malformed) == PS_SUCCESS);
  PsDereferencePacket(packet);
  return 0;
}

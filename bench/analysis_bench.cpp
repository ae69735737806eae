// What one packet costs in the analysis window: the capture-time pass with its summary,
// and the summary asked again when the row is drawn.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/packets/packet.h"
#include "engine/profiles/packet_classification.h"
#include "engine/startup/engine_startup.h"

namespace {

// A 60-byte Ethernet II frame carrying IPv4/TCP (a SYN to port 80).
const std::vector<BYTE> kTcpFrame = {
    0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x08, 0x00, 0x45, 0x00, 0x00, 0x2C,
    0x00, 0x01, 0x00, 0x00, 0x40, 0x06, 0x66, 0xC8, 0x0A, 0x00, 0x00, 0x01, 0x0A, 0x00, 0x00, 0x02, 0x9C, 0x40,
    0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x02, 0x20, 0x00, 0x4C, 0x3A, 0x00, 0x00,
    0x02, 0x04, 0x05, 0xB4, 0x00, 0x00};

// An 802.3 frame with LLC and a configuration BPDU (three layers in ethdecode alone).
const std::vector<BYTE> kBpduFrame = {
    0x01, 0x80, 0xC2, 0x00, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x00, 0x26, 0x42, 0x42, 0x03,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x00, 0x00, 0x00, 0x04,
    0x80, 0x01, 0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x80, 0x02, 0x00, 0x00, 0x14, 0x00, 0x02, 0x00, 0x0F, 0x00};

void ClassifyAndSummarize(benchmark::State& state, const std::vector<BYTE>& frame) {
  ZV_CATPURE_DATA_PACKET* packet = PsCreateSendPacket(nullptr, frame.data(), static_cast<DWORD>(frame.size()));
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  PACKET_ANALYST_CONTEXT context;
  for (auto _ : state) {
    int verdict = PsClassifyPacket(packet, &context, true, summary.get());
    int status = PsGetPacketSummary(packet, summary.get());
    benchmark::DoNotOptimize(verdict);
    benchmark::DoNotOptimize(status);
  }
  state.SetItemsProcessed(state.iterations());
  PsDereferencePacket(packet);
}

void BM_ClassifyAndSummarizeTcpFrame(benchmark::State& state) { ClassifyAndSummarize(state, kTcpFrame); }
void BM_ClassifyAndSummarizeBpduFrame(benchmark::State& state) { ClassifyAndSummarize(state, kBpduFrame); }

BENCHMARK(BM_ClassifyAndSummarizeTcpFrame);
BENCHMARK(BM_ClassifyAndSummarizeBpduFrame);

// Keeps the benchmark's settings and data away from the user's.
void UsePrivateDirectories() {
  char pattern[] = "/tmp/zv-bench-XXXXXX";
  const char* directory = mkdtemp(pattern);
  if (directory == nullptr) return;
  static std::string base;
  base = directory;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
  });
  setenv("ZELVORAN_REGISTRY", (base + "/registry.reg").c_str(), 1);
  setenv("XDG_CONFIG_HOME", base.c_str(), 1);
  setenv("XDG_DATA_HOME", base.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  UsePrivateDirectories();
  if (PsInitialize() != PS_SUCCESS || PsLoadProtocolAnalysts() != PS_SUCCESS) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

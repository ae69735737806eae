// Fuzzes the capture profile readers: the file checks, every section reader, the rule
// tree reader, the name block, and the rules a profile installs, evaluated over frames.
// Each input is loaded as it is and again with its checksum made to fit, so the section
// readers see it. A profile that loads must save, load and save again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/dissection/analysis_context.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/packets/packet.h"
#include "engine/profiles/profile_file.h"
#include "engine/profiles/profile_format.h"
#include "engine/profiles/profile_name.h"
#include "engine/profiles/rule_tree.h"
#include "engine/startup/engine_startup.h"
#include "tests/engine/profiles/test_protocols.h"

namespace {

PROTOCOL_HANDLE Find(const char* name) {
  PROTOCOL_HANDLE handle = nullptr;
  PsFindProtocol(&handle, name);
  return handle;
}

// Walks every node's text and runs the installed rules over a frame decoded in two ways.
void ExerciseRules() {
  static const BYTE kFrame[60] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x08, 0x00, 0x45};
  ZV_CATPURE_DATA_PACKET* packet = PsCreateSendPacket(nullptr, kFrame, sizeof kFrame);
  PACKET_ANALYST_CONTEXT ethernet;
  ethernet.Packet = packet;
  ethernet.PathProtocols = {Find("ETHERNET"), Find("IP"), Find("TCP")};
  ethernet.PathOffsets = {0, 14, 34};
  PACKET_ANALYST_CONTEXT connection;
  connection.Packet = packet;
  connection.PathProtocols = {Find("IP"), Find("UDP"), Find("DNS")};
  connection.PathOffsets = {0, 20, 0xFFFFFFF0u};
  MatchRuleTree(packet, &ethernet);
  MatchRuleTree(nullptr, &connection);
  std::vector<const ZV_RULE_TREE*> pending = {GetRuleTree()};
  while (!pending.empty()) {
    const ZV_RULE_TREE* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    FormatRuleNode(node);
    if (!IsRuleLeaf(node)) pending.insert(pending.end(), {node->TrueBranch, node->FalseBranch});
  }
  PsDereferencePacket(packet);
}

void CheckSaveLoadSave() {
  std::vector<BYTE> saved = BuildProfileBytes();
  if (LoadProfileBytes(saved) != PS_SUCCESS || BuildProfileBytes() != saved) std::abort();
}

// Every reader over a file whose checksum fits.
void Exercise(const std::vector<BYTE>& file) {
  std::string name;
  GetProfileNameBlock(file, &name);
  if (LoadProfileBytes(file) == PS_SUCCESS) {
    ExerciseRules();
    CheckSaveLoadSave();
  }
  std::vector<BYTE> named = file;
  SetProfileNameBlock(named, "fuzzed name");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char scratch[] = "/tmp/zvfuzz.XXXXXX";
  if (mkdtemp(scratch) == nullptr) std::abort();
  setenv("ZELVORAN_REGISTRY", (std::string(scratch) + "/registry.reg").c_str(), 1);
  setenv("XDG_DATA_HOME", scratch, 1);
  if (PsInitialize() != PS_SUCCESS) std::abort();
  if (!zv::test::RegisterTestProtocols(zv::test::DeliveredProtocolTraits()).empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> file(data, data + size);
  LoadProfileBytes(file);  // as it is: the checks before anything is read
  PROFILE_HEADER header;
  if (ReadProfileHeader(file, &header)) {
    SealProfile(file, header);
    Exercise(file);
  }
  return 0;
}

/*
 * Loads decoder libraries and then links their protocols. The fixed list under the plugin
 * directory beside the program loads first, in list order. Next come the .zva files in the main
 * path, sorted by name, unless the process is privileged. Each library's PsProtocolAnalystLoad
 * receives the host interface. Binding and tree building run once after all libraries have loaded.
 */
#include "engine/dissection/decoder_loader.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/engine_state.h"
#include "engine/dissection/host_interface.h"
#include "engine/dissection/protocol_registry.h"
#include "platform/dynamic_library.h"
#include "platform/program_files.h"

namespace {

// The list order is the load order; the paths are relative to the plugin directory.
constexpr const char* kLoadList[] = {
    "ethdecode/ethdecode.so",   "pppoedecode/pppoedecode.so", "TCPIPdecode/tcpipdecode.so",
    "arpdecode/arpdecode.so",   "dnsdecode/dnsdecode.so",     "webdecode/webdecode.so",
    "ipxdecode/ipxdecode.so",   "ipv6decode/ipv6decode.so",   "ntpdecode/ntpdecode.so",
    "dhcpdecode/dhcpdecode.so", "tlsdecode/tlsdecode.so",     "linkdecode/linkdecode.so",
    "pppdecode/pppdecode.so",   "wlandecode/wlandecode.so",
};

bool HasZvaExtension(const std::string& name) {
  // Requiring more than four characters excludes a bare ".zva", and the comparison ignores case,
  // so "A.ZVA" matches.
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".zva") == 0;
}

}  // namespace

std::vector<std::string> DeliveredDecoderPaths() {
  // The path is joined as text, not normalised.
  std::string pluginDirectory = zv::platform::ProgramDirectory() + "/../plugin";
  std::vector<std::string> paths;
  for (const char* entry : kLoadList) paths.push_back(pluginDirectory + "/" + entry);
  return paths;
}

std::vector<std::string> ExtraDecoderPaths(const std::string& directory) {
  std::vector<std::string> paths;
  std::error_code error;
  // With the error_code overload, a missing or unreadable directory yields an empty list instead
  // of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    std::string name = entry.path().filename().string();
    // Entries named like .zva that are not regular files, such as directories, are skipped.
    if (HasZvaExtension(name) && entry.is_regular_file(error)) paths.push_back(entry.path().string());
  }
  // Sorting fixes the load order by name rather than by the order the directory lists its entries.
  std::sort(paths.begin(), paths.end());
  return paths;
}

void PsLoadProtocolAnalyst(const std::string& path) {
  void* library = zv::platform::LoadDynamicLibrary(path);
  // A library that cannot be loaded is skipped without any report.
  if (library == nullptr) return;
  auto load = reinterpret_cast<PS_PROTOCOL_ANALYST_LOAD>(
      zv::platform::FindLibrarySymbol(library, "PsProtocolAnalystLoad"));
  if (load == nullptr) return;  // stays loaded, contributes nothing
  // The registry size is recorded before the load, to tell afterwards whether this library
  // registered anything.
  size_t registeredBefore = ProtocolRegistry().size();
  if (load(HostInterface()) == PS_SUCCESS) return;
  // A failed load is unloaded, unless protocols it registered stay: their entry points
  // live in the library, so it must stay mapped for them.
  if (ProtocolRegistry().size() == registeredBefore) zv::platform::UnloadDynamicLibrary(library);
}

int PsLoadProtocolAnalysts() {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  for (const std::string& path : DeliveredDecoderPaths()) PsLoadProtocolAnalyst(path);
  // A privileged process never loads extra decoders from the data directory.
  if (!MainPath().empty() && !zv::platform::IsPrivilegedProcess()) {
    for (const std::string& path : ExtraDecoderPaths(MainPath())) PsLoadProtocolAnalyst(path);
  }
  // These run only after every library has loaded, so protocols from all of them are registered
  // before binding.
  PsBindProtocols();
  PsBuildProtocolTree();
  return PS_SUCCESS;
}

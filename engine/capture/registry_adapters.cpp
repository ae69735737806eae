/*
 * Builds the adapter list from the settings store. It walks each subkey of the network class key,
 * reads the device name from its "Linkage" subkey and the description from the subkey itself, and
 * copies both into fixed fields. ReadBoundedText drops any text too long for a 1024-byte buffer.
 */
#include "engine/capture/registry_adapters.h"

#include <optional>
#include <string>

#include "platform/settings_store.h"
#include "sdk/text_copy.h"

namespace {

// Values are read into 1024-byte buffers: a longer text (with its NUL) cannot be read.
constexpr size_t kValueBufferSize = 1024;

std::optional<std::string> ReadBoundedText(const std::string& key, const std::string& name) {
  std::optional<std::string> text = zv::settings::ReadString(key, name);
  // A text of 1023 characters fits with its NUL; at 1024 the size check fails and the value counts
  // as unreadable.
  if (text && text->size() + 1 > kValueBufferSize) return std::nullopt;
  return text;
}

}  // namespace

int ReadRegistryAdapters(std::vector<ZV_ADAPTER_INFO>& list) {
  // Cleared first, so a missing class key leaves an empty list, as the header promises.
  list.clear();
  if (!zv::settings::KeyExists(kNetworkClassKey)) return PS_ENUMERATE_ADAPTERS_FAILED;
  for (const std::string& name : zv::settings::SubkeyNames(kNetworkClassKey)) {
    std::string adapterKey = std::string(kNetworkClassKey) + "\\" + name;
    std::optional<std::string> deviceName = ReadBoundedText(adapterKey + "\\Linkage", "Export");
    // Subkeys without a readable "Export" are skipped, not reported.
    if (!deviceName) continue;
    ZV_ADAPTER_INFO info{};
    // A missing or overlong "DriverDesc" gives an empty description; the adapter is still listed.
    CopyTextField(info.AdapterDescription, ReadBoundedText(adapterKey, "DriverDesc").value_or(""));
    CopyTextField(info.AdapterDeviceName, *deviceName);
    list.push_back(info);
  }
  return PS_SUCCESS;
}

// zvcli adapters: every adapter the driver lists, with its device name, medium and
// hardware addresses (asked by opening the adapter, which needs the right to capture).
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_driver.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "engine/addressbook/address_book.h"
#include "engine/capture/adapter_enumeration.h"
#include "engine/capture/adapter_open.h"
#include "engine/capture/driver_connection.h"

namespace {

std::string AddressText(const ZV_NETWORK_ADDRESS& address) {
  return address.AddressType == ZV_ADDRESS_MAC ? FormatHardwareAddress(address.Address) : "-";
}

// Prints one adapter; false when it could not be opened for its medium and addresses.
bool PrintAdapter(const ZV_ADAPTER_INFO& info) {
  ZV_ADAPTER_OPEN_BLOCK* block = nullptr;
  bool opened = PsOpenAdapter(info, &block) == PS_SUCCESS;
  std::string medium = opened ? std::to_string(block->Medium) : "-";
  std::string permanent = opened ? AddressText(block->PermanentAddress) : "-";
  std::string current = opened ? AddressText(block->CurrentAddress) : "-";
  std::printf("%-16s %-6s %-17s  %-17s  %s\n", info.AdapterDeviceName, medium.c_str(), permanent.c_str(),
              current.c_str(), info.AdapterDescription);
  if (opened) PsCloseAdapter(block);
  return opened;
}

}  // namespace

int RunAdaptersCommand(const Arguments& arguments) {
  if (!arguments.empty()) {
    std::fprintf(stderr, "zvcli: adapters takes no arguments\n");
    return kExitUsage;
  }
  if (StartEngineWithDriver() != PS_SUCCESS) return kExitFailure;
  std::vector<ZV_ADAPTER_INFO> adapters;
  int status = PsEnumerateAdapters(adapters);
  if (status != PS_SUCCESS) std::fprintf(stderr, "zvcli: the adapter list is incomplete (status %d)\n", status);
  if (adapters.empty()) {
    std::fprintf(stderr, "zvcli: no network adapter found\n");
    PsCloseDriver();
    return kExitFailure;
  }
  std::printf("%-16s %-6s %-17s  %-17s  %s\n", "Device", "Medium", "Permanent address", "Current address",
              "Description");
  bool allOpened = true;
  for (const ZV_ADAPTER_INFO& info : adapters) allOpened = PrintAdapter(info) && allOpened;
  if (!allOpened) ReportMissingCaptureRight("(the medium and addresses are read from the opened adapter)");
  PsCloseDriver();
  return kExitOk;
}

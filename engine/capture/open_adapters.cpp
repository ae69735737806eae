/*
 * Holds the open adapter list in a function-local static, built on first call.
 */
#include "engine/capture/open_adapters.h"

std::vector<ZV_ADAPTER_OPEN_BLOCK*>& OpenAdapters() {
  static std::vector<ZV_ADAPTER_OPEN_BLOCK*> adapters;
  return adapters;
}

/*
 * Keeps adapter blocks on the heap with an atomic reference count; the release that brings the
 * count to zero deletes the block.
 */
#include "engine/packets/adapter_block.h"

ZV_ADAPTER_OPEN_BLOCK* CreateAdapterBlock(const std::string& description, const std::string& deviceName) {
  auto* block = new ZV_ADAPTER_OPEN_BLOCK;
  block->Description = description;
  block->DeviceName = deviceName;
  return block;
}

int ReferenceAdapterBlock(ZV_ADAPTER_OPEN_BLOCK* block) {
  // Relaxed ordering is enough to take a reference, since the caller already holds one. A release
  // uses acq_rel, so the thread that deletes the block sees every other holder's writes.
  return block->ReferenceCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int ReleaseAdapterBlock(ZV_ADAPTER_OPEN_BLOCK* block) {
  int remaining = block->ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (remaining == 0) delete block;
  return remaining;
}

/*
 * Caches the connection table for half a second between a size request and the table request that
 * follows it. TableForSize keeps a copy, TableForRead takes the kept table once and forgets it,
 * and both fall back to ReadTable, which runs without tableMutex_ held.
 */
#include "platform/driver/connection_tracker.h"

#include <utility>

namespace zv::driver {

std::vector<HOOKPROC_NETWORKCONNECTION> ConnectionTracker::TableForSize() {
  {
    std::lock_guard<std::mutex> lock(tableMutex_);
    if (haveKept_ && Clock::now() - keptAt_ < kFreshFor) return kept_;
  }
  std::vector<HOOKPROC_NETWORKCONNECTION> table = ReadTable();
  std::lock_guard<std::mutex> lock(tableMutex_);
  kept_ = table;
  keptAt_ = Clock::now();
  haveKept_ = true;
  return table;
}

std::vector<HOOKPROC_NETWORKCONNECTION> ConnectionTracker::TableForRead() {
  {
    std::lock_guard<std::mutex> lock(tableMutex_);
    if (haveKept_ && Clock::now() - keptAt_ < kFreshFor) {
      haveKept_ = false;
      // A moved-from vector is left unspecified, so haveKept_ is cleared first to keep it from
      // ever being returned again.
      return std::move(kept_);
    }
    haveKept_ = false;
  }
  return ReadTable();
}

}  // namespace zv::driver

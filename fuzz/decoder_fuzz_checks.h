// What the decoder fuzz targets share: a private settings directory, a check that traps,
// and the checks that every summary text and field node stays inside its buffer and frame.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "sdk/zvsdk.h"

namespace zv::fuzz {

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Keeps the fuzzer's settings and data away from the user's.
inline void UsePrivateDirectories() {
  char pattern[] = "/tmp/zv-fuzz-XXXXXX";
  const char* directory = mkdtemp(pattern);
  Check(directory != nullptr);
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

inline void CheckText(const char* text, size_t size) { Check(text != nullptr && strnlen(text, size) < size); }

inline void CheckSummary(const ZV_PACKET_SUMMARY& summary) {
  CheckText(summary.Source, sizeof summary.Source);
  CheckText(summary.Destination, sizeof summary.Destination);
  CheckText(summary.Summary, sizeof summary.Summary);
  CheckText(summary.Protocol, sizeof summary.Protocol);
  Check(summary.PathCount <= ZV_MAX_PATH_ENTRIES);
}

inline void CheckNodes(const ZV_PACKET_FIELD_NODE* node, uint64_t frameBits) {
  for (; node != nullptr; node = node->Next) {
    CheckText(node->FieldProtocol.Data, node->FieldProtocol.Size);
    CheckText(node->FieldName.Data, node->FieldName.Size);
    CheckText(node->FieldText.Data, node->FieldText.Size);
    Check(uint64_t{node->BitOffset} + node->BitLength <= frameBits);
    CheckNodes(node->FirstChild, frameBits);
  }
}

}  // namespace zv::fuzz

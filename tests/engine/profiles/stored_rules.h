// Hand-made rule tree records, for files the writer would never produce.
#pragma once

#include <optional>
#include <vector>

#include "engine/io/byte_stream.h"
#include "engine/profiles/profile_format.h"

namespace zv::test {

struct StoredRule {
  DWORD nodeType = 2;
  LONG matchType = 0;
  BYTE includeSubProtocols = 1;
  std::vector<DWORD> path;
  BYTE fromProtocol = 0;
  LONG patternProtocol = -1;
  DWORD patternOffset = 0;
  std::vector<BYTE> pattern;
  std::vector<BYTE> description{'\0'};
  DWORD trueOffset = 0;
  DWORD falseOffset = 0;
  // Stored counts that differ from the bytes that follow them.
  std::optional<DWORD> pathLength;
  std::optional<LONG> patternLength;
  std::optional<DWORD> descriptionLength;
};

inline std::vector<BYTE> EncodeRule(const StoredRule& rule) {
  std::vector<BYTE> bytes;
  ByteWriter writer(bytes);
  writer.PutDword(rule.nodeType);
  writer.PutLong(rule.matchType);
  writer.PutByte(rule.includeSubProtocols);
  writer.PutDword(rule.pathLength.value_or(static_cast<DWORD>(rule.path.size())));
  for (DWORD index : rule.path) writer.PutDword(index);
  writer.PutByte(rule.fromProtocol);
  writer.PutLong(rule.patternProtocol);
  writer.PutDword(rule.patternOffset);
  writer.PutLong(rule.patternLength.value_or(static_cast<LONG>(rule.pattern.size())));
  writer.PutBytes(rule.pattern.data(), rule.pattern.size());
  writer.PutDword(rule.descriptionLength.value_or(static_cast<DWORD>(rule.description.size())));
  writer.PutBytes(rule.description.data(), rule.description.size());
  writer.PutDword(rule.trueOffset);
  writer.PutDword(rule.falseOffset);
  return bytes;
}

inline StoredRule Leaf(DWORD nodeType) {
  StoredRule leaf;
  leaf.nodeType = nodeType;
  leaf.matchType = 0;
  leaf.includeSubProtocols = 0;
  leaf.description.clear();
  return leaf;
}

// Appends records to a profile as its rule tree section; each record's offset is known
// before it is encoded, so records can point at each other.
class RuleSectionBuilder {
 public:
  explicit RuleSectionBuilder(std::vector<BYTE> profile) : file_(std::move(profile)), start_(file_.size()) {}

  DWORD NextOffset() const { return static_cast<DWORD>(file_.size()); }
  DWORD Add(const StoredRule& rule) {
    DWORD offset = NextOffset();
    std::vector<BYTE> bytes = EncodeRule(rule);
    file_.insert(file_.end(), bytes.begin(), bytes.end());
    return offset;
  }
  // The sealed file whose rule tree section starts at rootOffset (the first record by default).
  std::vector<BYTE> Finish(std::optional<DWORD> rootOffset = std::nullopt) {
    PROFILE_HEADER header;
    ReadProfileHeader(file_, &header);
    header.RuleTreeOffset = rootOffset.value_or(static_cast<DWORD>(start_));
    SealProfile(file_, header);
    return file_;
  }

 private:
  std::vector<BYTE> file_;
  size_t start_;
};

}  // namespace zv::test

/*
 * Serializes a rule tree into the profile record layout and reads it back. Writing goes depth
 * first: each test node's record is written with zero branch offsets, and each offset is patched
 * with the writer position just before that branch's subtree starts. Reading seeks to each record,
 * turns leaf records into the shared pass and filter leaves, maps stored protocol indexes through
 * the caller's list, and follows both branch offsets recursively, bounded by a set of visited
 * offsets and a depth limit.
 */
#include "engine/profiles/rule_tree_io.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "engine/dissection/protocol_registry.h"

namespace {

// A null protocol is stored as -1, which becomes 0xFFFFFFFF when written as a DWORD.
constexpr LONG kNoProtocolIndex = -1;

DWORD ProtocolIndex(PROTOCOL_HANDLE protocol) {
  return protocol == nullptr ? static_cast<DWORD>(kNoProtocolIndex) : ProtocolRecord(protocol)->RegistryIndex;
}

// Writes the record with both branch offsets 0 and returns where they stand.
size_t WriteRecord(ByteWriter& writer, const ZV_RULE_TREE& node) {
  writer.PutDword(node.NodeType);
  writer.PutLong(node.MatchType);
  writer.PutByte(node.IncludeSubProtocols);
  writer.PutDword(static_cast<DWORD>(node.ProtocolPath.size()));
  for (PROTOCOL_HANDLE protocol : node.ProtocolPath) writer.PutDword(ProtocolIndex(protocol));
  writer.PutByte(node.FromProtocol);
  writer.PutLong(static_cast<LONG>(ProtocolIndex(node.PatternProtocol)));
  writer.PutDword(node.PatternOffset);
  writer.PutLong(static_cast<LONG>(node.Pattern.size()));
  writer.PutBytes(node.Pattern.data(), node.Pattern.size());
  // Only the text up to the first NUL is kept, and the stored length counts one NUL, so an empty
  // description is written as length 1 with a single zero byte.
  std::string description(node.RuleDescription.c_str());  // up to its NUL
  writer.PutDword(static_cast<DWORD>(description.size() + 1));
  writer.PutBytes(description.c_str(), description.size() + 1);
  size_t branches = writer.Position();
  writer.PutDword(0);
  writer.PutDword(0);
  return branches;
}

// Writes the same field sequence as WriteRecord, with every field zero except the pattern protocol
// index of -1, so a leaf has the common record layout.
void WriteLeafRecord(ByteWriter& writer) {
  writer.PutDword(0);  // NodeType is patched by the caller
  writer.PutLong(0);
  writer.PutByte(0);
  writer.PutDword(0);
  writer.PutByte(0);
  writer.PutLong(kNoProtocolIndex);
  writer.PutDword(0);
  writer.PutLong(0);
  writer.PutDword(0);
  writer.PutDword(0);
  writer.PutDword(0);
}

void WriteSubtree(ByteWriter& writer, const ZV_RULE_TREE* node) {
  if (IsRuleLeaf(node)) {
    size_t start = writer.Position();
    WriteLeafRecord(writer);
    // The leaf's own NodeType, pass or filter, goes into the first DWORD; that is how the reader
    // tells the two leaves apart.
    writer.PatchDword(start, node->NodeType);
    return;
  }
  size_t branches = WriteRecord(writer, *node);
  if (node->TrueBranch != nullptr) {
    // The offset is taken before the subtree is written, so it points at that subtree's root
    // record; a missing branch keeps offset 0, which reads back as none.
    writer.PatchDword(branches, static_cast<DWORD>(writer.Position()));
    WriteSubtree(writer, node->TrueBranch);
  }
  if (node->FalseBranch != nullptr) {
    writer.PatchDword(branches + 4, static_cast<DWORD>(writer.Position()));
    WriteSubtree(writer, node->FalseBranch);
  }
}

// The parts of a record that refer to other records or to the file's protocol list.
struct StoredReferences {
  std::vector<DWORD> pathIndexes;
  LONG patternProtocolIndex = kNoProtocolIndex;
  DWORD trueOffset = 0;
  DWORD falseOffset = 0;
};

class RuleTreeReader {
 public:
  RuleTreeReader(const std::vector<BYTE>& file, const std::vector<PROTOCOL_HANDLE>& indexList)
      : reader_(file.data(), file.size()), indexList_(indexList) {}

  // The node at offset: a shared leaf, a new test node, or empty when it cannot be read.
  ZV_RULE_TREE* ReadNode(DWORD offset, int depth) {
    // Offset 0 means no branch. Each offset yields at most one node: it is recorded before the
    // read, so a second reference to it, a cycle back to it, or a retry after a failed read gets
    // empty.
    if (offset == 0 || depth >= kMaxStoredRuleDepth || !visited_.insert(offset).second) return nullptr;
    auto node = std::make_unique<ZV_RULE_TREE>();
    StoredReferences references;
    if (!reader_.Seek(offset) || !ReadRecord(*node, references)) return nullptr;
    // A leaf record becomes a shared leaf, and the freshly allocated node is freed; a leaf's
    // branch offsets are not followed.
    if (node->NodeType == ZV_RULE_PASS) return RulePassLeaf();
    if (node->NodeType == ZV_RULE_FILTER) return RuleFilterLeaf();
    if (!ResolveProtocols(references, *node)) return nullptr;
    // A branch that cannot be read stays empty without failing this node.
    node->TrueBranch = ReadNode(references.trueOffset, depth + 1);
    node->FalseBranch = ReadNode(references.falseOffset, depth + 1);
    return node.release();
  }

 private:
  bool ReadRecord(ZV_RULE_TREE& node, StoredReferences& references) {
    DWORD pathLength = 0;
    if (!reader_.ReadDword(&node.NodeType) || !reader_.ReadLong(&node.MatchType) ||
        !reader_.ReadByte(&node.IncludeSubProtocols) || !reader_.ReadDword(&pathLength) ||
        static_cast<uint64_t>(pathLength) * sizeof(DWORD) > reader_.Remaining()) {
      return false;
    }
    references.pathIndexes.resize(pathLength);
    for (DWORD& index : references.pathIndexes) reader_.ReadDword(&index);
    LONG patternLength = 0;
    if (!reader_.ReadByte(&node.FromProtocol) || !reader_.ReadLong(&references.patternProtocolIndex) ||
        !reader_.ReadDword(&node.PatternOffset) || !reader_.ReadLong(&patternLength) || patternLength < 0) {
      return false;
    }
    const BYTE* pattern = reader_.Take(static_cast<DWORD>(patternLength));
    DWORD descriptionLength = 0;
    if (pattern == nullptr || !reader_.ReadDword(&descriptionLength)) return false;
    const BYTE* description = reader_.Take(descriptionLength);
    if (description == nullptr || !reader_.ReadDword(&references.trueOffset) ||
        !reader_.ReadDword(&references.falseOffset)) {
      return false;
    }
    node.Pattern.assign(pattern, pattern + patternLength);
    const char* text = reinterpret_cast<const char*>(description);
    // strnlen stops at the stored length, so a description without its NUL is still read within
    // bounds.
    node.RuleDescription.assign(text, strnlen(text, descriptionLength));
    return true;
  }

  PROTOCOL_HANDLE Protocol(uint64_t index) const { return index < indexList_.size() ? indexList_[index] : nullptr; }

  // False when a test needs a protocol that the file's index does not give.
  bool ResolveProtocols(const StoredReferences& references, ZV_RULE_TREE& node) const {
    bool testNode = node.NodeType == ZV_RULE_MATCH;
    bool pathTest = testNode && node.MatchType == ZV_MATCH_PROTOCOL_PATH;
    bool anchoredTest = testNode && node.MatchType == ZV_MATCH_DATA_PATTERN && node.FromProtocol == ZV_PATTERN_FROM_PROTOCOL;
    for (DWORD index : references.pathIndexes) {
      PROTOCOL_HANDLE protocol = Protocol(index);
      // Unknown path protocols are kept as empty entries, except in a protocol path test, where
      // the whole node is rejected.
      if (protocol == nullptr && pathTest) return false;
      node.ProtocolPath.push_back(protocol);
    }
    if (references.patternProtocolIndex == kNoProtocolIndex) return true;
    // An index below -1 leaves PatternProtocol as constructed; only a data pattern test anchored
    // at a protocol fails without one.
    if (references.patternProtocolIndex >= 0) node.PatternProtocol = Protocol(static_cast<DWORD>(references.patternProtocolIndex));
    return node.PatternProtocol != nullptr || !anchoredTest;
  }

  ByteReader reader_;
  const std::vector<PROTOCOL_HANDLE>& indexList_;
  std::set<DWORD> visited_;
};

}  // namespace

void WriteRuleTree(ByteWriter& writer, const ZV_RULE_TREE* root) {
  if (root != nullptr) WriteSubtree(writer, root);
}

ZV_RULE_TREE* ReadRuleTree(const std::vector<BYTE>& file, DWORD offset, const std::vector<PROTOCOL_HANDLE>& indexList) {
  RuleTreeReader reader(file, indexList);
  ZV_RULE_TREE* root = reader.ReadNode(offset, 0);
  // A leaf at the root is shared, not owned, so it is not handed to the caller.
  return IsRuleLeaf(root) ? nullptr : root;
}

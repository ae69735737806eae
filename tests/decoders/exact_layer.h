// Decoding bytes held in a buffer of exactly their size, with a chosen protocol as the
// root of the analysis, so AddressSanitizer reports any read past them; the summary,
// the path and the field tree with every node's reference and every keyed node's value
// are collected.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/dissection/analysis_host.h"
#include "engine/dissection/field_keys.h"
#include "engine/dissection/field_tree_walk.h"
#include "engine/dissection/field_value.h"
#include "tests/support/analysis_helpers.h"

namespace zv::test {

struct ExactResult {
  int status = PS_FAILURE;
  std::unique_ptr<ZV_PACKET_SUMMARY> summary = std::make_unique<ZV_PACKET_SUMMARY>();
  std::vector<std::string> path;     // names of the protocols the layers reported, outermost first
  std::vector<DWORD> pathOffsets;    // the running offsets they were reported at
  int treeStatus = PS_FAILURE;
  std::vector<FieldRow> rows;
  std::vector<std::string> references;  // each row's Reference, "" when it has none
  std::vector<std::pair<std::string, std::string>> keys;  // key and value text, in tree order
  std::vector<const ZV_FIELD_KEY*> keyRecords;             // the key records, in the same order

  // The texts of the rows, in tree order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const FieldRow& row : rows) texts.push_back(row.text);
    return texts;
  }
  // The texts of the rows of one layer (rows whose protocol is `fieldProtocol`).
  std::vector<std::string> LayerTexts(const std::string& fieldProtocol) const {
    std::vector<std::string> texts;
    for (const FieldRow& row : LayerRows(rows, fieldProtocol)) texts.push_back(row.text);
    return texts;
  }
  // The value text of the first node with that key, "(absent)" when none has it.
  std::string KeyValue(const std::string& key) const {
    for (const auto& [name, value] : keys) {
      if (name == key) return value;
    }
    return "(absent)";
  }
  // The reference of the first row whose text is `text`; "(no such row)" when none is.
  std::string ReferenceOf(const std::string& text) const {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].text == text) return references[i];
    }
    return "(no such row)";
  }
};

inline void CollectReferences(const ZV_PACKET_FIELD_NODE* node, std::vector<std::string>& references) {
  for (; node != nullptr; node = node->Next) {
    references.push_back(node->Reference == nullptr ? "" : node->Reference);
    CollectReferences(node->FirstChild, references);
  }
}

inline void CollectKeys(const ZV_PACKET_FIELD_NODE* first, const BYTE* frame, DWORD length, ExactResult& result) {
  WalkFieldTree(first, [&](const ZV_PACKET_FIELD_NODE* node, size_t) {
    FieldValue value = GetFieldValue(node, frame, length);
    if (value.key == nullptr) return;
    std::string text;
    AppendFieldValueText(value, text);
    result.keys.emplace_back(value.key->Key, text);
    result.keyRecords.push_back(value.key);
  });
}

// The analysis has a packet record of `medium` holding a copy of the bytes, for decoders
// that ask the current packet (IP refuses the connection monitor's packets).
// The keys on the result's nodes that no protocol lists (a filter could not find them).
inline std::vector<std::string> UnlistedKeys(const ExactResult& result) {
  std::vector<FieldKeyEntry> listed = PsGetFieldKeys();
  std::vector<std::string> unlisted;
  for (const ZV_FIELD_KEY* key : result.keyRecords) {
    bool found =
        std::any_of(listed.begin(), listed.end(), [&](const FieldKeyEntry& entry) { return entry.key == key; });
    if (!found) unlisted.push_back(key->Key);
  }
  return unlisted;
}

inline ExactResult DecodeExact(PROTOCOL_HANDLE root, const Bytes& bytes, DWORD medium = ZV_MEDIUM_802_3) {
  ExactResult result;
  std::unique_ptr<BYTE[]> exact(bytes.empty() ? nullptr : new BYTE[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  PacketPtr packet = MakePacket(bytes, medium);
  PACKET_ANALYST_CONTEXT analysis;
  analysis.Packet = packet.get();
  void* context = nullptr;
  {
    AnalysisSlotGuard slot(&analysis);
    result.status = root->AnalyzeHandler(nullptr, nullptr, exact.get(), static_cast<DWORD>(bytes.size()), &context);
  }
  if (result.status != PS_SUCCESS) return result;
  result.path = PathNames(analysis.PathProtocols.data(), analysis.PathProtocols.size());
  result.pathOffsets = analysis.PathOffsets;
  DWORD used = 0;
  root->QueryHandler(context, PA_QUERY_SUMMARY, nullptr, 0, result.summary.get(), sizeof(ZV_PACKET_SUMMARY), &used);
  ZV_PACKET_FIELD_NODE* first = nullptr;
  const DWORD start = 0;
  result.treeStatus =
      root->QueryHandler(context, PA_QUERY_FIELD_TREE, &start, sizeof start, &first, sizeof first, &used);
  FlattenNodes(first, 0, result.rows);
  CollectReferences(first, result.references);
  CollectKeys(first, exact.get(), static_cast<DWORD>(bytes.size()), result);
  if (first != nullptr) PsFreeFieldNodes(first, 1, 1);
  root->FreeContextHandler(context);
  return result;
}

}  // namespace zv::test

// Decoding bytes held in a buffer of exactly their size, with a chosen protocol as the
// root of the analysis, so AddressSanitizer reports any read past them; the summary,
// the path and the field tree with every node's reference are collected.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/dissection/analysis_host.h"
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

  // The texts of the rows, in tree order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const FieldRow& row : rows) texts.push_back(row.text);
    return texts;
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

inline ExactResult DecodeExact(PROTOCOL_HANDLE root, const Bytes& bytes) {
  ExactResult result;
  std::unique_ptr<BYTE[]> exact(bytes.empty() ? nullptr : new BYTE[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  PACKET_ANALYST_CONTEXT analysis;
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
  if (first != nullptr) PsFreeFieldNodes(first, 1, 1);
  root->FreeContextHandler(context);
  return result;
}

}  // namespace zv::test

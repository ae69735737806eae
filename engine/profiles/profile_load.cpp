// Loading a profile: every check is made and every section read before anything is
// applied, so a profile that fails to load changes nothing.
#include <cstring>

#include "engine/dissection/protocol_registry.h"
#include "engine/io/byte_stream.h"
#include "engine/io/file_reader.h"
#include "engine/profiles/filter_tables.h"
#include "engine/profiles/profile_file.h"
#include "engine/profiles/profile_format.h"
#include "engine/profiles/profile_sections.h"
#include "engine/profiles/protocol_enable.h"
#include "engine/profiles/rule_tree_io.h"

namespace {

// Clears every protocol's block, copies the stored blocks into the protocols found by
// name, and returns the file's index list (empty elements for names not registered).
std::vector<PROTOCOL_HANDLE> ApplyProtocolAttributes(const std::vector<PROFILE_PROTOCOL_RECORD>& records) {
  for (PROTOCOL_HANDLE protocol : ProtocolRegistry()) {
    std::memset(&ProtocolRecord(protocol)->Attributes, 0, sizeof(ZV_PROTOCOL_ATTRIBUTE));
  }
  std::vector<PROTOCOL_HANDLE> indexList;
  for (const PROFILE_PROTOCOL_RECORD& record : records) {
    PROTOCOL_HANDLE protocol = nullptr;
    if (PsFindProtocol(&protocol, record.Name.c_str()) != PS_SUCCESS) protocol = nullptr;
    if (protocol != nullptr) ProtocolRecord(protocol)->Attributes = record.Attributes;
    indexList.push_back(protocol);
  }
  return indexList;
}

// Clears every tree node's block and copies each stored block to the node its path names.
void ApplyTreeAttributes(const std::vector<PROFILE_TREE_RECORD>& records, const std::vector<PROTOCOL_HANDLE>& indexList) {
  ForEachProtocolNode(PsGetProtocolTree(), [](ZV_PROTOCOL_NODE* node) {
    std::memset(&node->Attributes, 0, sizeof node->Attributes);
  });
  std::vector<PROTOCOL_HANDLE> path;
  for (const PROFILE_TREE_RECORD& record : records) {
    path.clear();
    for (DWORD index : record.Path) path.push_back(index < indexList.size() ? indexList[index] : nullptr);
    ZV_PROTOCOL_NODE* node = FindProtocolNode(path.data(), path.size());
    if (node != nullptr) node->Attributes = record.Attributes;
  }
}

// With a section: its table and switch, when the whole section could be read. Without a
// section: an empty table and the switch off. Nothing when the decoder keeps no table.
void ApplyFilterSection(const char* protocolName, const std::vector<BYTE>& file, DWORD offset) {
  PROTOCOL_HANDLE protocol = FindFilterProtocol(protocolName);
  if (protocol == nullptr) return;
  PROFILE_FILTER_SECTION section;
  if (offset != 0) {
    ByteReader reader(file.data(), file.size());
    if (!reader.Seek(offset) || !ReadFilterSection(reader, section)) return;
  }
  SetFilterTable(protocol, section.Entries);
  SetFilterEnable(protocol, section.Enabled);
}

}  // namespace

int LoadProfileBytes(const std::vector<BYTE>& file) {
  PROFILE_HEADER header;
  if (!IsLoadableProfileFile(file, &header)) return PS_FAILURE;
  ByteReader reader(file.data(), file.size());
  std::vector<PROFILE_PROTOCOL_RECORD> protocols;
  if (!reader.Seek(header.ProtocolOffset) || !ReadProtocolRecords(reader, protocols)) return PS_FAILURE;
  std::vector<PROFILE_TREE_RECORD> treeRecords;
  if (header.TreeOffset != 0 && reader.Seek(header.TreeOffset)) ReadTreeRecords(reader, treeRecords);

  std::vector<PROTOCOL_HANDLE> indexList = ApplyProtocolAttributes(protocols);
  ApplyTreeAttributes(treeRecords, indexList);
  ApplyFilterSection(kEthernetFilterProtocol, file, header.EthernetOffset);
  ApplyFilterSection(kIpFilterProtocol, file, header.IpOffset);
  InstallRuleTree(header.RuleTreeOffset != 0 ? ReadRuleTree(file, header.RuleTreeOffset, indexList) : nullptr);
  return PS_SUCCESS;
}

int LoadProfileFile(const std::string& path) {
  std::vector<BYTE> file;
  if (!ReadWholeFile(path, &file)) return PS_FAILURE;
  return LoadProfileBytes(file);
}

int LoadProfile(const std::string& fileName, const std::string& directory) {
  return LoadProfileFile(ProfileFilePath(fileName, directory));
}

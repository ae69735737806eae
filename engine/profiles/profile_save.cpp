// Saving the engine's settings as a profile file (revision 5, no name block).
#include "engine/dissection/protocol_registry.h"
#include "engine/io/byte_stream.h"
#include "engine/profiles/filter_tables.h"
#include "engine/profiles/profile_file.h"
#include "engine/profiles/profile_format.h"
#include "engine/profiles/profile_sections.h"
#include "engine/profiles/rule_tree_io.h"
#include "platform/file_replacement.h"

namespace {

// The loader resolves tree path indexes by position in this list.
void WriteProtocolAttributes(ByteWriter& writer) {
  writer.PutDword(static_cast<DWORD>(ProtocolRegistry().size()));
  for (PROTOCOL_HANDLE protocol : ProtocolRegistry()) {
    WriteProtocolRecord(writer, protocol->ProtocolName, ProtocolRecord(protocol)->Attributes);
  }
}

// The nodes of the level and their descendants in pre-order, each with its index path.
void WriteTreeAttributes(ByteWriter& writer, const ZV_PROTOCOL_NODE* node, std::vector<DWORD>& path) {
  for (; node != nullptr; node = node->NextSibling) {
    // Each path element is the protocol's RegistryIndex. The loader looks it up by position in the
    // protocol section, so it has to agree with the order WriteProtocolAttributes writes.
    path.push_back(ProtocolRecord(node->Protocol)->RegistryIndex);
    WriteTreeRecord(writer, path, node->Attributes);
    WriteTreeAttributes(writer, node->FirstChild, path);
    // Popping before the next sibling lets siblings share the parent's prefix: a child at index 7
    // under root 2 is written as [2,7], its next sibling at 9 as [2,9].
    path.pop_back();
  }
}

// The section of a decoder that keeps a filter table; its offset, or 0 when there is none.
DWORD WriteFilterSectionOf(ByteWriter& writer, const char* protocolName) {
  PROTOCOL_HANDLE protocol = FindFilterProtocol(protocolName);
  if (protocol == nullptr) return 0;
  // Taken before writing, so the offset points at the section's count DWORD.
  DWORD offset = static_cast<DWORD>(writer.Position());
  PROFILE_FILTER_SECTION section;
  GetFilterTable(protocol, section.Entries);
  GetFilterEnable(protocol, &section.Enabled);
  WriteFilterSection(writer, section);
  return offset;
}

}  // namespace

std::vector<BYTE> BuildProfileBytes() {
  // A zeroed header-sized region comes first; sections are appended after it, and SealProfile
  // fills the header once every offset is known.
  std::vector<BYTE> file(kProfileHeaderSize, 0);
  ByteWriter writer(file);
  PROFILE_HEADER header;
  header.ProtocolOffset = static_cast<DWORD>(writer.Position());
  WriteProtocolAttributes(writer);
  header.TreeOffset = static_cast<DWORD>(writer.Position());
  std::vector<DWORD> path;
  WriteTreeAttributes(writer, PsGetProtocolTree(), path);
  // The DWORD 0 ends the section even when the tree is empty; ReadTreeRecords stops on it.
  WriteTreeSectionEnd(writer);
  // On load, an offset of 0 resets that decoder's table to empty and its switch to off.
  header.EthernetOffset = WriteFilterSectionOf(writer, kEthernetFilterProtocol);
  header.IpOffset = WriteFilterSectionOf(writer, kIpFilterProtocol);
  // RuleTreeOffset is set only when a tree exists; the loader reads a rule tree only for a
  // non-zero offset.
  if (GetRuleTree() != nullptr) {
    header.RuleTreeOffset = static_cast<DWORD>(writer.Position());
    WriteRuleTree(writer, GetRuleTree());
  }
  SealProfile(file, header);
  return file;
}

int SaveProfile(const std::string& fileName, const std::string& directory) {
  std::vector<BYTE> file = BuildProfileBytes();
  // The file is built fully in memory before it is written in one step.
  bool written = zv::platform::WriteFileAtomically(ProfileFilePath(fileName, directory), file.data(), file.size());
  return written ? PS_SUCCESS : PS_FAILURE;
}

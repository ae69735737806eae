/*
 * Renders a profile file's bytes as text: first the header and name, then the protocol records,
 * which later sections refer to by index. After those come the disabled tree nodes, the two filter
 * sections and the rule tree. Each section is read through a ByteReader seeked to an offset from
 * the header. For the tree, filter and rule sections, an offset of zero means the section is
 * absent. Only a cut-short protocol section stops the printout. Cut-short filter sections are
 * reported and make the result false, while the tree records and rule tree are printed as far as
 * they could be read.
 */
#include "cli/profile_printer.h"

#include <string>

#include "cli/terminal_text.h"
#include "engine/addressbook/address_book.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/io/byte_stream.h"
#include "engine/profiles/profile_format.h"
#include "engine/profiles/profile_name.h"
#include "engine/profiles/profile_sections.h"
#include "engine/profiles/rule_tree.h"
#include "engine/profiles/rule_tree_io.h"
#include "sdk/text_copy.h"

namespace {

// Texts from the file with control bytes replaced, so they cannot steer the terminal.
std::string Shown(std::string text) {
  ReplaceControlBytes(text.data(), text.size());
  return text;
}

std::string ProtocolName(const std::vector<PROFILE_PROTOCOL_RECORD>& protocols, DWORD index) {
  // An index outside the protocol list prints as "#N". For example, index 7 with five protocols
  // gives "#7".
  if (index < protocols.size()) return Shown(protocols[index].Name);
  std::string unknown = "#";
  unknown += std::to_string(index);
  return unknown;
}

void PrintProtocols(std::FILE* out, const std::vector<PROFILE_PROTOCOL_RECORD>& protocols) {
  std::fprintf(out, "Protocols:\n");
  for (const PROFILE_PROTOCOL_RECORD& protocol : protocols) {
    std::fprintf(out, "  %-10s color 0x%06X%s\n", Shown(protocol.Name).c_str(),
                 static_cast<unsigned>(protocol.Attributes.TextColor),
                 protocol.Attributes.MarkSubProtocols == 1 ? ", marks sub-protocols" : "");
  }
}

void PrintDisabledNodes(std::FILE* out, const std::vector<PROFILE_PROTOCOL_RECORD>& protocols,
                        const std::vector<PROFILE_TREE_RECORD>& records) {
  std::fprintf(out, "Disabled protocol tree nodes:\n");
  bool any = false;
  for (const PROFILE_TREE_RECORD& record : records) {
    // Only records whose Disabled attribute is exactly 1 are listed.
    if (record.Attributes.Disabled != 1) continue;
    std::string path;
    for (DWORD index : record.Path) {
      // Each path element is prefixed by a backslash, so indexes naming A and then B print as
      // \A\B.
      path += '\\';
      path += ProtocolName(protocols, index);
    }
    std::fprintf(out, "  %s\n", path.c_str());
    any = true;
  }
  if (!any) std::fprintf(out, "  (none)\n");
}

std::string Station(const ZV_NETWORK_ADDRESS& station) {
  return Shown(std::string(BoundedText(station.Name))) + "(" + FormatAddress(station) + ")";
}

std::string FilterTypeText(WORD type, bool ethernet) {
  // Zero means any type. Ethernet filter types print as four hex digits (2048 gives 0x0800), and
  // IP filter types print in decimal.
  if (type == 0) return "Any(0)";
  char text[16];
  std::snprintf(text, sizeof text, ethernet ? "0x%04X" : "%d", type);
  return text;
}

// False when the section is cut short.
bool PrintFilterSection(std::FILE* out, const char* title, const std::vector<BYTE>& file, DWORD offset, bool ethernet) {
  PROFILE_FILTER_SECTION section;
  ByteReader reader(file.data(), file.size());
  // An absent section is not an error, so it returns true before any seek is tried.
  if (offset == 0) {
    std::fprintf(out, "%s: no section\n", title);
    return true;
  }
  if (!reader.Seek(offset) || !ReadFilterSection(reader, section)) {
    std::fprintf(out, "%s: section cut short\n", title);
    return false;
  }
  std::fprintf(out, "%s: %s, %zu %s\n", title, section.Enabled != 0 ? "on" : "off", section.Entries.size(),
               section.Entries.size() == 1 ? "entry" : "entries");
  // Directions outside 0..2 print as "?" instead of indexing past this table.
  static const char* const kDirections[] = {"<->", "-->", "<--"};
  for (const ZV_ETHERNET_FILTER& entry : section.Entries) {
    LONG direction = entry.Direction;
    std::fprintf(out, "  %s %s %s %s type %s\n", entry.Mode == 0 ? "Include" : "Exclude", Station(entry.Station1).c_str(),
                 direction >= 0 && direction <= 2 ? kDirections[direction] : "?", Station(entry.Station2).c_str(),
                 FilterTypeText(entry.FilterType, ethernet).c_str());
  }
  return true;
}

void PrintRuleNode(std::FILE* out, const ZV_RULE_TREE* node, int depth) {
  if (node == nullptr) {
    // The indent is two spaces plus two per level, so depth 1 starts at column 4. A missing branch
    // prints as "(empty)".
    std::fprintf(out, "%*s(empty)\n", 2 + 2 * depth, "");
    return;
  }
  std::fprintf(out, "%*s%s\n", 2 + 2 * depth, "", Shown(FormatRuleNode(node)).c_str());
  // Leaves end the recursion. Inner nodes print the true branch and then the false branch, one
  // level deeper.
  if (IsRuleLeaf(node)) return;
  PrintRuleNode(out, node->TrueBranch, depth + 1);
  PrintRuleNode(out, node->FalseBranch, depth + 1);
}

void PrintRules(std::FILE* out, const std::vector<BYTE>& file, DWORD offset,
                const std::vector<PROFILE_PROTOCOL_RECORD>& protocols) {
  std::fprintf(out, "Rules:\n");
  // This list is parallel to the protocol records: entry i holds the registered protocol named by
  // record i, or null when no protocol of that name is registered. This lets the rule tree reader
  // map the file's protocol indexes.
  std::vector<PROTOCOL_HANDLE> indexList;
  for (const PROFILE_PROTOCOL_RECORD& protocol : protocols) {
    PROTOCOL_HANDLE handle = nullptr;
    indexList.push_back(PsFindProtocol(&handle, protocol.Name.c_str()) == PS_SUCCESS ? handle : nullptr);
  }
  ZV_RULE_TREE* root = offset != 0 ? ReadRuleTree(file, offset, indexList) : nullptr;
  if (root == nullptr) {
    std::fprintf(out, "  (none)\n");
    return;
  }
  PrintRuleNode(out, root, 0);
  // The tree read from the file is owned here and is deleted after printing.
  DeleteRuleTree(root);
}

}  // namespace

bool PrintProfile(std::FILE* out, const std::vector<BYTE>& file) {
  PROFILE_HEADER header;
  ReadProfileHeader(file, &header);
  std::string name;
  GetProfileNameBlock(file, &name);
  std::fprintf(out, "Profile: %s\nFormat: version %u, revision %u\n", Shown(name).c_str(), header.Version,
               header.Revision);
  ByteReader reader(file.data(), file.size());
  std::vector<PROFILE_PROTOCOL_RECORD> protocols;
  if (!reader.Seek(header.ProtocolOffset) || !ReadProtocolRecords(reader, protocols)) {
    std::fprintf(out, "Protocol section cut short\n");
    return false;
  }
  std::vector<PROFILE_TREE_RECORD> records;
  // The tree records are optional and their read result is ignored, so a damaged tree section
  // never makes the printout fail.
  if (header.TreeOffset != 0 && reader.Seek(header.TreeOffset)) ReadTreeRecords(reader, records);
  PrintProtocols(out, protocols);
  PrintDisabledNodes(out, protocols, records);
  bool ethernetWhole = PrintFilterSection(out, "Ethernet filter", file, header.EthernetOffset, true);
  bool ipWhole = PrintFilterSection(out, "IP filter", file, header.IpOffset, false);
  PrintRules(out, file, header.RuleTreeOffset, protocols);
  // Both filter sections are printed before the results are combined, so a cut-short Ethernet
  // section does not hide the IP one.
  return ethernetWhole && ipWhole;
}

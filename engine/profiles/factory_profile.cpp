// The factory profile is built from its description: the protocols it lists with their
// colours, and the protocol tree those protocols form when each lists its children as its
// decoder does. Every attribute block other than the colours is zero, both filter
// sections are empty with their switches off, and there is no rule tree.
#include "engine/profiles/factory_profile.h"

#include <iterator>
#include <string_view>

#include "engine/io/byte_stream.h"
#include "engine/profiles/profile_format.h"
#include "engine/profiles/profile_sections.h"

namespace {

constexpr WORD kFactoryRevision = 4;

struct FactoryProtocol {
  const char* name;
  DWORD textColor;  // COLORREF 0x00BBGGRR
};

// The protocol section, in this order.
constexpr FactoryProtocol kProtocols[] = {
    {"ETHERNET", 0x008000}, {"LLC", 0},          {"SNAP", 0},         {"BPDU", 0},     {"PPPoE SS", 0},
    {"PPPoE DS", 0},        {"LCP", 0},          {"PAP", 0},          {"IPCP", 0},     {"IP", 0x800000},
    {"TCP", 0x800080},      {"UDP", 0x008080},   {"ICMP", 0xFF0000},  {"IGMP", 0xFF0000}, {"ARP", 0x0000FF},
    {"RARP", 0x0000FF},     {"DNS", 0},          {"HTTP", 0xFF00FF},  {"FTP", 0xFF00FF}, {"FTP-DATA", 0xFF00FF},
    {"IPX", 0},
};

struct FactoryChildren {
  const char* parent;
  const char* children[10];
};

// Each protocol's children in its decoder's order, restricted to the listed protocols.
// The application protocols under TCP and UDP are the web and file transfer services on
// TCP, and the web and name services on UDP.
constexpr FactoryChildren kChildren[] = {
    {"ETHERNET", {"IP", "PPPoE SS", "PPPoE DS", "ARP", "RARP", "LLC", "LCP", "PAP", "IPCP", "IPX"}},
    {"LLC", {"SNAP", "IPX", "BPDU"}},
    {"SNAP", {"IP"}},
    {"PPPoE SS", {"LCP", "PAP", "IPCP", "IP"}},
    {"IP", {"TCP", "UDP", "ICMP", "IGMP"}},
    {"TCP", {"HTTP", "FTP", "FTP-DATA"}},
    {"UDP", {"HTTP", "DNS"}},
};

DWORD ProtocolIndex(std::string_view name) {
  for (DWORD i = 0; i < std::size(kProtocols); ++i) {
    if (name == kProtocols[i].name) return i;
  }
  return 0;  // every name above is listed
}

const FactoryChildren* ChildrenOf(std::string_view name) {
  for (const FactoryChildren& entry : kChildren) {
    if (name == entry.parent) return &entry;
  }
  return nullptr;
}

bool IsOnPath(const std::vector<DWORD>& path, DWORD index) {
  for (DWORD element : path) {
    if (element == index) return true;
  }
  return false;
}

// A node's record, then its children's subtrees; a child already on the path is skipped.
void WriteSubtree(ByteWriter& writer, std::vector<DWORD>& path, const char* name) {
  path.push_back(ProtocolIndex(name));
  WriteTreeRecord(writer, path, ZV_PROTOCOL_ATTRIBUTE{});
  if (const FactoryChildren* entry = ChildrenOf(name)) {
    for (const char* child : entry->children) {
      if (child != nullptr && !IsOnPath(path, ProtocolIndex(child))) WriteSubtree(writer, path, child);
    }
  }
  path.pop_back();
}

std::vector<BYTE> BuildFactoryProfile() {
  std::vector<BYTE> file(kProfileHeaderSize, 0);
  ByteWriter writer(file);
  PROFILE_HEADER header;
  header.Revision = kFactoryRevision;
  header.ProtocolOffset = static_cast<DWORD>(writer.Position());
  writer.PutDword(static_cast<DWORD>(std::size(kProtocols)));
  for (const FactoryProtocol& protocol : kProtocols) {
    ZV_PROTOCOL_ATTRIBUTE attributes{};
    attributes.TextColor = protocol.textColor;
    WriteProtocolRecord(writer, protocol.name, attributes);
  }
  header.TreeOffset = static_cast<DWORD>(writer.Position());
  std::vector<DWORD> path;
  WriteSubtree(writer, path, "ETHERNET");
  WriteTreeSectionEnd(writer);
  header.EthernetOffset = static_cast<DWORD>(writer.Position());
  WriteFilterSection(writer, PROFILE_FILTER_SECTION{});
  header.IpOffset = static_cast<DWORD>(writer.Position());
  WriteFilterSection(writer, PROFILE_FILTER_SECTION{});
  SealProfile(file, header);
  return file;
}

}  // namespace

const std::vector<BYTE>& FactoryProfile() {
  static const std::vector<BYTE> bytes = BuildFactoryProfile();
  return bytes;
}

/*
 * Converts profile sections to and from ByteReader and ByteWriter streams, with one read and write
 * pair per section. Readers fill plain record vectors and stop at the first read that runs past
 * the data. The protocol and filter readers report this with false; the tree reader keeps what it
 * has read. Writers emit the same fields in the same order the readers expect.
 */
#include "engine/profiles/profile_sections.h"

#include <cstring>

namespace {

// Size of one path index in the file, used to check that a path fits before resizing.
constexpr DWORD kIndexSize = sizeof(DWORD);

}  // namespace

bool ReadProtocolRecords(ByteReader& reader, std::vector<PROFILE_PROTOCOL_RECORD>& records) {
  records.clear();
  DWORD count = 0;
  if (!reader.ReadDword(&count)) return false;
  // Records are added one per successful read, so a corrupt huge count fails at the first short
  // read instead of reserving memory.
  for (DWORD i = 0; i < count; ++i) {
    DWORD nameLength = 0;
    if (!reader.ReadDword(&nameLength)) return false;
    const BYTE* name = reader.Take(nameLength);
    PROFILE_PROTOCOL_RECORD record;
    if (name == nullptr || !reader.ReadBytes(&record.Attributes, sizeof record.Attributes)) return false;
    // The name ends at its first NUL within nameLength; with no NUL all nameLength bytes are kept.
    record.Name.assign(reinterpret_cast<const char*>(name), strnlen(reinterpret_cast<const char*>(name), nameLength));
    records.push_back(std::move(record));
  }
  return true;
}

void WriteProtocolRecord(ByteWriter& writer, const char* name, const ZV_PROTOCOL_ATTRIBUTE& attributes) {
  // The length includes the NUL: "IP" is written as 3, then 'I', 'P', 0.
  DWORD nameLength = static_cast<DWORD>(std::strlen(name) + 1);
  writer.PutDword(nameLength);
  writer.PutBytes(name, nameLength);
  writer.PutBytes(&attributes, sizeof attributes);
}

void ReadTreeRecords(ByteReader& reader, std::vector<PROFILE_TREE_RECORD>& records) {
  records.clear();
  for (;;) {
    DWORD count = 0;
    if (!reader.ReadDword(&count) || count == 0) return;
    // Checked in 64 bits before the resize, so a corrupt count such as 0x40000000 neither wraps
    // count*4 nor allocates a huge path over short data.
    if (static_cast<uint64_t>(count) * kIndexSize > reader.Remaining()) return;
    PROFILE_TREE_RECORD record;
    record.Path.resize(count);
    // These reads cannot run short: the check above ensured count*4 bytes remain.
    for (DWORD& index : record.Path) reader.ReadDword(&index);
    if (!reader.ReadBytes(&record.Attributes, sizeof record.Attributes)) return;
    records.push_back(std::move(record));
  }
}

void WriteTreeRecord(ByteWriter& writer, const std::vector<DWORD>& path, const ZV_PROTOCOL_ATTRIBUTE& attributes) {
  writer.PutDword(static_cast<DWORD>(path.size()));
  for (DWORD index : path) writer.PutDword(index);
  writer.PutBytes(&attributes, sizeof attributes);
}

void WriteTreeSectionEnd(ByteWriter& writer) { writer.PutDword(0); }

bool ReadFilterSection(ByteReader& reader, PROFILE_FILTER_SECTION& section) {
  DWORD count = 0;
  if (!reader.ReadDword(&count)) return false;
  // A 64-bit product, so a large count cannot wrap; Take fails when the entries exceed the data,
  // before anything is resized.
  const BYTE* entries = reader.Take(static_cast<uint64_t>(count) * sizeof(ZV_ETHERNET_FILTER));
  DWORD enabled = 0;
  if (entries == nullptr || !reader.ReadDword(&enabled)) return false;
  // section is changed only after all of it was read, so a failed read leaves it as it was.
  section.Entries.resize(count);
  if (count != 0) std::memcpy(section.Entries.data(), entries, count * sizeof(ZV_ETHERNET_FILTER));
  section.Enabled = enabled;
  return true;
}

void WriteFilterSection(ByteWriter& writer, const PROFILE_FILTER_SECTION& section) {
  writer.PutDword(static_cast<DWORD>(section.Entries.size()));
  writer.PutBytes(section.Entries.data(), section.Entries.size() * sizeof(ZV_ETHERNET_FILTER));
  writer.PutDword(section.Enabled);
}

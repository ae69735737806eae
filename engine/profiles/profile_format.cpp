/*
 * Reads and writes the 64-byte profile header field by field, in little-endian order. It computes
 * the checksum over the whole file with its first twelve bytes zeroed. SealProfile and both checks
 * use that same rule, so a sealed file passes IsProfileFile whenever its protocol offset is
 * non-zero.
 */
#include "engine/profiles/profile_format.h"

#include <algorithm>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/io/byte_stream.h"
#include "engine/io/file_checksum.h"
#include "platform/program_files.h"

namespace {

constexpr char kProfileMagic[4] = {'G', '_', 'Z', 'V'};

}  // namespace

bool ReadProfileHeader(const std::vector<BYTE>& file, PROFILE_HEADER* header) {
  // Too-short files are rejected first, so the magic can be compared on the raw bytes within range
  // before anything is parsed.
  if (file.size() < kProfileHeaderSize || std::memcmp(&file[4], kProfileMagic, sizeof kProfileMagic) != 0) {
    return false;
  }
  ByteReader reader(file.data(), kProfileHeaderSize);
  DWORD versions = 0;
  DWORD magic = 0;
  reader.ReadDword(&versions);
  reader.ReadDword(&magic);
  // The first DWORD packs the version in its low word and the revision in its high word. Example:
  // 0x00050001 is version 1, revision 5.
  header->Version = static_cast<WORD>(versions & 0xFFFF);
  header->Revision = static_cast<WORD>(versions >> 16);
  // The fields are read in the same order PutProfileHeader writes them.
  for (DWORD* field : {&header->Checksum, &header->HeaderSize, &header->ProtocolOffset, &header->TreeOffset,
                       &header->EthernetOffset, &header->IpOffset, &header->RuleTreeOffset, &header->NameOffset}) {
    reader.ReadDword(field);
  }
  return true;
}

void PutProfileHeader(std::vector<BYTE>& file, const PROFILE_HEADER& header) {
  BYTE bytes[kProfileHeaderSize] = {};
  auto put = [&bytes](size_t offset, DWORD value) {
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<BYTE>(value >> (8 * i));
  };
  put(0, static_cast<DWORD>(header.Version) | static_cast<DWORD>(header.Revision) << 16);
  std::memcpy(bytes + 4, kProfileMagic, sizeof kProfileMagic);
  size_t offset = 8;
  for (DWORD field : {header.Checksum, header.HeaderSize, header.ProtocolOffset, header.TreeOffset,
                      header.EthernetOffset, header.IpOffset, header.RuleTreeOffset, header.NameOffset}) {
    put(offset, field);
    offset += 4;
  }
  // The whole header area is replaced, so the unused header bytes after the name offset are always
  // written as zero.
  std::memcpy(file.data(), bytes, sizeof bytes);
}

DWORD ProfileChecksum(const std::vector<BYTE>& file) {
  std::vector<BYTE> copy = file;
  // Zeroing the version, the magic and the checksum field itself lets the stored checksum match a
  // recomputation. A file shorter than twelve bytes is zeroed whole.
  std::memset(copy.data(), 0, std::min(copy.size(), kProfileChecksummedFrom));
  return FileChecksum(copy.data(), copy.size());
}

void SealProfile(std::vector<BYTE>& file, PROFILE_HEADER header) {
  // The first write puts the offsets into the checksummed bytes. The second changes only bytes 8
  // to 11, which the checksum ignores, so the value stays correct.
  header.Checksum = 0;
  PutProfileHeader(file, header);
  header.Checksum = ProfileChecksum(file);
  PutProfileHeader(file, header);
}

bool IsProfileFile(const std::vector<BYTE>& file, PROFILE_HEADER* header) {
  return ReadProfileHeader(file, header) && header->ProtocolOffset != 0 && ProfileChecksum(file) == header->Checksum;
}

bool IsLoadableProfileFile(const std::vector<BYTE>& file, PROFILE_HEADER* header) {
  return IsProfileFile(file, header) && header->Version == kProfileVersion &&
         header->Revision < kProfileRevisionLimit;
}

std::string ProfileFilePath(const std::string& fileName, const std::string& directory) {
  return zv::platform::JoinPath(directory.empty() ? MainPath() : directory, fileName);
}

/*
 * Reads and writes a profile file's name block, on bytes in memory and on files.
 * SetProfileNameBlock reuses the block the header points at or appends one, then reseals the
 * header. GetProfileNameBlock checks the file and reads the name up to the block's first NUL. The
 * path-based pair loads the whole file with ReadWholeFile; when writing, it replaces the file with
 * WriteFileAtomically only after the bytes in memory are updated and resealed.
 */
#include "engine/profiles/profile_name.h"

#include <algorithm>
#include <cstring>

#include "engine/io/byte_stream.h"
#include "engine/io/file_reader.h"
#include "engine/profiles/profile_format.h"
#include "platform/file_replacement.h"
#include "sdk/text_copy.h"

int SetProfileNameBlock(std::vector<BYTE>& file, const std::string& name) {
  PROFILE_HEADER header;
  if (!ReadProfileHeader(file, &header)) return PS_NOT_A_PROFILE;
  // With NameOffset 0 the new block goes at the end: a 2000-byte file gets its block at 2000 and
  // grows to 2064.
  uint64_t offset = header.NameOffset != 0 ? header.NameOffset : file.size();
  // An offset inside the header or past the end is refused; an offset exactly at the end is
  // accepted and grows the file.
  if (offset < kProfileHeaderSize || offset > file.size()) return PS_NOT_A_PROFILE;
  // The file grows only when the block reaches past its end; a block lying fully inside keeps the
  // size.
  file.resize(std::max<uint64_t>(file.size(), offset + kProfileNameBlockSize));
  char block[kProfileNameBlockSize] = {};
  CopyTextField(block, name);
  std::memcpy(&file[offset], block, sizeof block);
  header.NameOffset = static_cast<DWORD>(offset);
  SealProfile(file, header);
  return PS_SUCCESS;
}

int GetProfileNameBlock(const std::vector<BYTE>& file, std::string* name) {
  PROFILE_HEADER header;
  if (!IsProfileFile(file, &header)) return PS_NOT_A_PROFILE;
  if (header.NameOffset == 0) {
    *name = kUnnamedProfileName;
    return PS_SUCCESS;
  }
  ByteReader reader(file.data(), file.size());
  const BYTE* block = reader.Seek(header.NameOffset) ? reader.Take(kProfileNameBlockSize) : nullptr;
  if (block == nullptr) return PS_NOT_A_PROFILE;
  const char* text = reinterpret_cast<const char*>(block);
  // At most 63 bytes are taken, so a block with no NUL still yields a 63-byte name.
  name->assign(text, strnlen(text, kProfileNameBlockSize - 1));
  return PS_SUCCESS;
}

int WriteProfileName(const std::string& path, const std::string& name) {
  std::vector<BYTE> file;
  if (!ReadWholeFile(path, &file)) return PS_CANNOT_OPEN_DATA_FILE;
  int status = SetProfileNameBlock(file, name);
  if (status != PS_SUCCESS) return status;
  return zv::platform::WriteFileAtomically(path, file.data(), file.size()) ? PS_SUCCESS : PS_CANNOT_OPEN_DATA_FILE;
}

int ReadProfileName(const std::string& path, std::string* name) {
  std::vector<BYTE> file;
  if (!ReadWholeFile(path, &file)) return PS_CANNOT_OPEN_DATA_FILE;
  return GetProfileNameBlock(file, name);
}

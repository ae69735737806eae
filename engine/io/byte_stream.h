// Little-endian reading and writing of file records. The reader never reads beyond the
// bytes it was given: every read says whether it could be made in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sdk/zvsdk.h"

class ByteReader {
 public:
  ByteReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  size_t Size() const { return size_; }
  size_t Position() const { return position_; }
  size_t Remaining() const { return size_ - position_; }
  const BYTE* Data() const { return data_; }

  // False (position unchanged) for an offset beyond the end; the end itself is allowed.
  bool Seek(uint64_t offset) {
    if (offset > size_) return false;
    position_ = static_cast<size_t>(offset);
    return true;
  }

  // The next `count` bytes, or empty (position unchanged) when fewer remain.
  const BYTE* Take(uint64_t count) {
    if (count > Remaining()) return nullptr;
    const BYTE* bytes = data_ + position_;
    position_ += static_cast<size_t>(count);
    return bytes;
  }

  bool ReadBytes(void* out, size_t count) {
    const BYTE* bytes = Take(count);
    if (bytes == nullptr) return false;
    if (count != 0) std::memcpy(out, bytes, count);
    return true;
  }

  bool ReadByte(BYTE* value) { return ReadBytes(value, 1); }

  bool ReadDword(DWORD* value) {
    const BYTE* b = Take(4);
    if (b == nullptr) return false;
    *value = static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
             static_cast<DWORD>(b[3]) << 24;
    return true;
  }

  bool ReadLong(LONG* value) {
    DWORD raw = 0;
    if (!ReadDword(&raw)) return false;
    *value = static_cast<LONG>(raw);
    return true;
  }

 private:
  const BYTE* data_;
  size_t size_;
  size_t position_ = 0;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<BYTE>& bytes) : bytes_(bytes) {}

  size_t Position() const { return bytes_.size(); }

  void PutBytes(const void* data, size_t count) {
    const auto* raw = static_cast<const BYTE*>(data);
    bytes_.insert(bytes_.end(), raw, raw + count);
  }
  void PutByte(BYTE value) { bytes_.push_back(value); }
  void PutDword(DWORD value) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<BYTE>(value >> (8 * i)));
  }
  void PutLong(LONG value) { PutDword(static_cast<DWORD>(value)); }
  // Rewrites a DWORD already written at offset.
  void PatchDword(size_t offset, DWORD value) {
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<BYTE>(value >> (8 * i));
  }

 private:
  std::vector<BYTE>& bytes_;
};

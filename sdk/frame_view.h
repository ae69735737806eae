// FrameView: the one way a decoder reads bytes. Every read is checked against the bytes
// the view was given; a read that does not fit yields zeros and marks the view truncated,
// so a decoder checks its minimum length once (Has) and then reads like a field table.
#pragma once

#include <cstring>

#include "sdk/zvsdk.h"

namespace zv::decoder {

class FrameView {
 public:
  FrameView() = default;
  FrameView(const BYTE* data, DWORD length) : data_(data), length_(data == nullptr ? 0 : length) {}
  // A view over a fixed copy, such as the header bytes kept in an analysis context.
  template <size_t N>
  explicit FrameView(const BYTE (&bytes)[N]) : data_(bytes), length_(static_cast<DWORD>(N)) {}

  DWORD Length() const { return length_; }
  // True when at least `count` bytes are present.
  bool Has(DWORD count) const { return count <= length_; }
  // True when some read so far did not fit.
  bool Truncated() const { return truncated_; }

  // Values in network order (as in the frame) returned in host order; 0 when out of range.
  BYTE U8(DWORD offset) const {
    return Fits(offset, 1) ? data_[offset] : 0;
  }
  WORD U16(DWORD offset) const {
    if (!Fits(offset, 2)) return 0;
    return static_cast<WORD>(data_[offset] << 8 | data_[offset + 1]);
  }
  DWORD U32(DWORD offset) const {
    if (!Fits(offset, 4)) return 0;
    return DWORD{data_[offset]} << 24 | DWORD{data_[offset + 1]} << 16 | DWORD{data_[offset + 2]} << 8 |
           DWORD{data_[offset + 3]};
  }

  // A 32-bit value stored least significant byte first (driver records, some message
  // fields), returned in host order; 0 when out of range.
  DWORD U32LittleEndian(DWORD offset) const {
    if (!Fits(offset, 4)) return 0;
    return DWORD{data_[offset]} | DWORD{data_[offset + 1]} << 8 | DWORD{data_[offset + 2]} << 16 |
           DWORD{data_[offset + 3]} << 24;
  }

  // Copies `count` bytes; out of range, the destination is zero-filled and false returned.
  bool Copy(DWORD offset, void* destination, DWORD count) const {
    if (!Fits(offset, count)) {
      std::memset(destination, 0, count);
      return false;
    }
    if (count != 0) std::memcpy(destination, data_ + offset, count);
    return true;
  }
  template <size_t N>
  bool Copy(DWORD offset, BYTE (&destination)[N]) const {
    return Copy(offset, destination, static_cast<DWORD>(N));
  }

  // The bytes from `offset` to the end (empty when offset is beyond the end). A view taken
  // from one that was read past its end is marked truncated too.
  FrameView From(DWORD offset) const {
    FrameView rest = offset >= length_ ? FrameView(nullptr, 0) : FrameView(data_ + offset, length_ - offset);
    rest.truncated_ = truncated_;
    return rest;
  }
  // At most `count` bytes from `offset`.
  FrameView Slice(DWORD offset, DWORD count) const {
    FrameView rest = From(offset);
    if (count < rest.length_) rest.length_ = count;
    return rest;
  }

  // The bytes before the first zero byte (all of them when there is none): a text the
  // frame holds as a C string.
  FrameView BeforeZero() const {
    DWORD length = 0;
    while (length < length_ && data_[length] != 0) ++length;
    return Slice(0, length);
  }

  // For handing the bytes to another protocol's AnalyzeHandler; not for reading.
  const BYTE* Data() const { return data_; }

 private:
  bool Fits(DWORD offset, DWORD count) const {
    bool fits = offset <= length_ && count <= length_ - offset;
    if (!fits) truncated_ = true;
    return fits;
  }

  const BYTE* data_ = nullptr;
  DWORD length_ = 0;
  mutable bool truncated_ = false;
};

}  // namespace zv::decoder

// Allocation and release of bufferPtr handles (the layout is in zvsdk.h). Shared by the
// host, which gives field nodes their text buffers, and the decoder framework.
#pragma once

#include <cstdlib>
#include <new>

#include "sdk/zvsdk.h"

// A zero-filled buffer of `size` elements with its own counter at 1; empty on failure.
template <typename T>
bufferPtr<T> AllocateBufferPtr(DWORD size) {
  bufferPtr<T> buffer{nullptr, nullptr, 0};
  DWORD* count = static_cast<DWORD*>(std::malloc(sizeof(DWORD)));
  T* data = static_cast<T*>(std::calloc(size == 0 ? 1 : size, sizeof(T)));
  if (count == nullptr || data == nullptr) {
    std::free(count);
    std::free(data);
    return buffer;
  }
  *count = 1;
  buffer.ReferenceCount = count;
  buffer.Data = data;
  buffer.Size = size;
  return buffer;
}

// Shares the buffer: the copy and the original refer to the same data.
template <typename T>
bufferPtr<T> ShareBufferPtr(const bufferPtr<T>& buffer) {
  if (buffer.ReferenceCount != nullptr) ++*buffer.ReferenceCount;
  return buffer;
}

// Drops one reference; the last one frees counter and data. The handle is emptied.
template <typename T>
void ReleaseBufferPtr(bufferPtr<T>& buffer) {
  if (buffer.ReferenceCount != nullptr && --*buffer.ReferenceCount == 0) {
    std::free(buffer.ReferenceCount);
    std::free(buffer.Data);
  }
  buffer = bufferPtr<T>{nullptr, nullptr, 0};
}

#include "engine/io/file_checksum.h"

// Feeds each byte's bits, lowest first, through a 32-bit shift register. When the top bit shifted
// out differs from the data bit, the polynomial is folded in.
uint32_t FileChecksum(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t shiftRegister = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      uint32_t dataBit = (bytes[i] >> bit) & 1u;
      uint32_t shiftedOut = shiftRegister >> 31;
      shiftRegister <<= 1;
      if (shiftedOut != dataBit) shiftRegister ^= 0x04C11DB7u;
    }
  }
  return shiftRegister;
}

/*
 * Computes the Internet checksum over a byte range.
 */
#include "engine/capture/internet_checksum.h"

uint16_t InternetChecksum(const uint8_t* bytes, size_t length) {
  uint64_t sum = 0;
  size_t i = 0;
  for (; i + 1 < length; i += 2) sum += static_cast<uint32_t>(bytes[i]) | (static_cast<uint32_t>(bytes[i + 1]) << 8);
  if (i < length) sum += bytes[i];
  // Folding twice absorbs the carry of the first fold: 0x1FFFF folds to 0x10000, then to 0x1.
  sum = (sum >> 16) + (sum & 0xFFFF);
  sum = (sum >> 16) + (sum & 0xFFFF);
  return static_cast<uint16_t>(~sum);
}

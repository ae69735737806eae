// The Internet checksum (RFC 1071) as the frame editor computes it over a selected range.
#pragma once

#include <cstddef>
#include <cstdint>

// Sums the bytes as 16-bit words formed first byte low (a final odd byte is added as it
// is), folds the carries twice and returns the one's complement in 16 bits. A checksum
// field inside the bytes is summed as it stands, so a correct IPv4 header gives 0; the
// header 45 00 00 1c 00 00 00 00 40 11 00 00 c0 a8 00 01 c0 a8 00 02 gives 0x7df9, the
// little-endian reading of its checksum bytes f9 7d.
uint16_t InternetChecksum(const uint8_t* bytes, size_t length);

// The 32-bit checksum of profile files and the address book file.
#pragma once

#include <cstddef>
#include <cstdint>

// Shift register from 0xFFFFFFFF, bits of each byte taken from the least significant up,
// polynomial 0x04C11DB7, no reflection and no final inversion ("abc" gives 0xBC7DDB53).
uint32_t FileChecksum(const void* data, size_t size);

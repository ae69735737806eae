// The adapter list the driver returns for the adapter-list request.
//
// A sequence of entries, each three UTF-16LE strings: description, driver name, device
// name. Every string is NUL-terminated and takes a slot of 4 x (characters + 1) bytes: its
// own 2 x (characters + 1) bytes, then as many bytes again that readers skip (here a
// second copy of the string). A string whose first character is NUL where an entry would
// start ends the list; the encoding always ends with one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver/driver_backend.h"

namespace zv::driver {

std::vector<uint8_t> EncodeAdapterList(const std::vector<AdapterFacts>& adapters);

// UTF-8 to UTF-16 code units; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace zv::driver

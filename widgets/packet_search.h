// Searching a list of packets with the program's find state: the pattern a search looks
// for, the byte comparison, and the walk over the list in the chosen direction. The list
// is abstract (a count and a test of one position), so every window that lists packets
// searches the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "widgets/find_state.h"

// The bytes a search looks for: the search bytes for Data Hex, otherwise the current
// text, in lower case when match case is off.
std::vector<BYTE> SearchPattern(const FIND_INFO_BLOCK& info);

// Whether the pattern occurs in the data at some position where it fits completely;
// without match case, letters compare without regard to case. An empty pattern, and one
// longer than the data, never match.
bool ContainsPattern(const BYTE* data, size_t length, const std::vector<BYTE>& pattern, bool matchCase);

// Walks the positions of a list of `count` packets from `start` and returns the first one
// `matches` accepts. Up goes from start to the first packet, Down from start to the last,
// All from the first packet to the last. A start outside the list searches nothing.
using PacketMatcher = std::function<bool(size_t position)>;
std::optional<size_t> SearchPacketList(size_t count, int64_t start, DWORD direction, const PacketMatcher& matches);

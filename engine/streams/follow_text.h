// The texts of a followed conversation. FollowStreamText is what `zvcli follow-stream`
// prints, laid out as tshark's "-z follow" output so the same readers work on both:
//
//   (blank line)
//   ===================================================================
//   Follow: tcp,ascii
//   Filter: tcp.stream eq 0
//   Node 0: 10.0.0.1:40000
//   Node 1: 10.0.0.2:80
//   (the chunks, node 1's lines indented by a tab)
//   ===================================================================
//
// As text (ascii) a chunk is its length on a line, then its bytes with line feeds and
// carriage returns as they are, 0x20-0x7E as themselves and "." for every other byte,
// then a line end. As a hex dump each direction counts its own offset: lines of 16
// bytes, "%08x", two spaces, the bytes as hex pairs (a second space after the eighth),
// then the printable characters, the line's trailing spaces left out. Raw is each chunk's bytes as one line of hex digits.
// A gap is the line "[N bytes missing]" in every form; a hex dump's offsets count the
// missing bytes too.
#pragma once

#include <cstdint>
#include <string>

#include "engine/streams/stream_follow.h"

enum class FollowFormat { Ascii, Hex, Raw };

std::string FollowStreamText(const FollowedStream& stream, FollowFormat format);

// "10.0.0.1:40000", "[2001:db8::1]:443" (the address as inet_ntop writes it).
std::string EndpointText(const TransportEndpoint& endpoint);
// "[N bytes missing]"
std::string MissingBytesText(uint64_t count);
// The bytes as text: line feeds and carriage returns kept, 0x20-0x7E as they are, "." for
// the rest.
std::string PrintableText(const uint8_t* data, size_t length);
// Hex dump lines of the bytes, each after `indent`, offsets counted from `offset`.
void AppendHexLines(std::string& text, const uint8_t* data, size_t length, uint64_t offset, const char* indent);
// The bytes as lower-case hex digits.
std::string HexDigits(const uint8_t* data, size_t length);

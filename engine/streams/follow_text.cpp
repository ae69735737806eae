/*
 * Renders a followed conversation as text in one of three forms: printable text, a hex dump or
 * bare hex digits. FollowStreamText writes a header naming the transport, the format and the
 * filter, and both endpoints when the stream was found. It then writes each chunk in order and a
 * closing rule. Each node keeps its own running offset, which gap chunks and data chunks both
 * advance, so a hex dump's offsets continue per direction across chunks.
 */
#include "engine/streams/follow_text.h"

#include <arpa/inet.h>

#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace {

constexpr char kRule[] = "===================================================================\n";
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr size_t kHexLineBytes = 16;

// Bytes 0x20 to 0x7E stand for themselves; any other byte shows as a dot.
char Printable(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.'; }

// Appends the parts in order. (Chains of std::string operator+ make g++ 12 at -O3 warn
// falsely about overlapping copies.)
void Append(std::string& text, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) text.append(part);
}

// Any kind other than Tcp is named udp.
const char* KindName(TransportKind kind) { return kind == TransportKind::Tcp ? "tcp" : "udp"; }

const char* FormatName(FollowFormat format) {
  switch (format) {
    case FollowFormat::Ascii: return "ascii";
    case FollowFormat::Hex: return "hex";
    case FollowFormat::Raw: return "raw";
  }
  // Reached only for a value outside the enum.
  return "";
}

void AppendHeader(std::string& text, const FollowedStream& stream, FollowFormat format) {
  const char* kind = KindName(stream.id.kind);
  Append(text, {"\n", kRule, "Follow: ", kind, ",", FormatName(format), "\n"});
  Append(text, {"Filter: ", kind, ".stream eq ", std::to_string(stream.id.number), "\n"});
  // The Node lines are left out when no packet belonged to the stream.
  if (!stream.found) return;
  for (int node = 0; node < 2; ++node) {
    Append(text, {"Node ", std::to_string(node), ": ", EndpointText(stream.nodes[node]), "\n"});
  }
}

void AppendChunk(std::string& text, const FollowChunk& chunk, FollowFormat format, uint64_t& offset) {
  const char* indent = chunk.node == 0 ? "" : "\t";
  if (chunk.missing != 0) {
    Append(text, {indent, MissingBytesText(chunk.missing), "\n"});
    // A gap still advances the node's offset, so later hex offsets count the missing bytes.
    offset += chunk.missing;
    return;
  }
  switch (format) {
    case FollowFormat::Ascii:
      // Only the length line carries the indent. The byte line follows unindented and may itself
      // hold line ends.
      Append(text, {indent, std::to_string(chunk.bytes.size()), "\n"});
      Append(text, {PrintableText(chunk.bytes.data(), chunk.bytes.size()), "\n"});
      break;
    case FollowFormat::Hex: AppendHexLines(text, chunk.bytes.data(), chunk.bytes.size(), offset, indent); break;
    case FollowFormat::Raw: Append(text, {indent, HexDigits(chunk.bytes.data(), chunk.bytes.size()), "\n"}); break;
  }
  offset += chunk.bytes.size();
}

}  // namespace

std::string EndpointText(const TransportEndpoint& endpoint) {
  char address[INET6_ADDRSTRLEN] = "";
  // Any address length other than 16 is formatted as IPv4.
  inet_ntop(endpoint.addressLength == 16 ? AF_INET6 : AF_INET, endpoint.address, address, sizeof address);
  std::string text;
  // IPv6 goes in brackets so its colons are not confused with the port's.
  if (endpoint.addressLength == 16) Append(text, {"[", address, "]"});
  else text = address;
  Append(text, {":", std::to_string(endpoint.port)});
  return text;
}

std::string MissingBytesText(uint64_t count) {
  std::string text;
  Append(text, {"[", std::to_string(count), " bytes missing]"});
  return text;
}

std::string PrintableText(const uint8_t* data, size_t length) {
  // The string is sized to the full length first, then each byte is set in place.
  std::string text(length, '.');
  for (size_t i = 0; i < length; ++i) {
    text[i] = data[i] == '\n' || data[i] == '\r' ? static_cast<char>(data[i]) : Printable(data[i]);
  }
  return text;
}

void AppendHexLines(std::string& text, const uint8_t* data, size_t length, uint64_t offset, const char* indent) {
  // Empty data gives no lines.
  for (size_t line = 0; line < length; line += kHexLineBytes) {
    char position[24];
    // The line's offset is the chunk's starting offset plus the bytes before the line: offset 32
    // on the second line prints 00000030.
    std::snprintf(position, sizeof position, "%08llx  ", static_cast<unsigned long long>(offset + line));
    std::string hex, printable;
    for (size_t i = 0; i < kHexLineBytes; ++i) {
      // Before the ninth byte both columns get an extra space, but the printable column only when
      // that byte exists, so a short line ends at its last character.
      if (i == 8) {
        hex += ' ';
        if (line + i < length) printable += ' ';
      }
      if (line + i < length) {
        uint8_t byte = data[line + i];
        hex += {kHexDigits[byte >> 4], kHexDigits[byte & 0x0F], ' '};
        printable += Printable(byte);
      } else {
        // Absent bytes pad the hex column with three spaces each, so a short last line's printable
        // text still lines up.
        hex += "   ";
      }
    }
    std::string shown;
    Append(shown, {indent, position, hex, " ", printable});
    // The position digits are never spaces, so find_last_not_of always finds a character and the
    // cut never empties the line.
    shown.erase(shown.find_last_not_of(' ') + 1);
    Append(text, {shown, "\n"});
  }
}

std::string HexDigits(const uint8_t* data, size_t length) {
  std::string text;
  // Two digits per byte.
  text.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) text += {kHexDigits[data[i] >> 4], kHexDigits[data[i] & 0x0F]};
  return text;
}

std::string FollowStreamText(const FollowedStream& stream, FollowFormat format) {
  std::string text;
  AppendHeader(text, stream, format);
  // One offset per node, indexed by chunk.node, which must be 0 or 1.
  uint64_t offsets[2] = {};
  for (const FollowChunk& chunk : stream.chunks) AppendChunk(text, chunk, format, offsets[chunk.node]);
  text += kRule;
  return text;
}

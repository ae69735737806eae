/*
 * Reads the emulated driver's line-based description file into an EmulatedConfig.
 * ParseEmulatedConfig cuts each line that is neither blank nor a # comment into a keyword and a
 * value, unquotes the value and passes both to a ConfigParser. The parser takes driver settings
 * until the first adapter or connection line; after that, each setting goes to the adapter or
 * connection most recently started. The first bad line stops parsing with a message naming its
 * number. LoadEmulatedConfig limits the file size, resolves relative paths against the file's
 * directory and, after parsing, opens every replay file with libpcap to check that it holds
 * Ethernet frames.
 */
#include "platform/driver/emulated_config.h"

#include <arpa/inet.h>
#include <pcap/pcap.h>

#include <algorithm>

#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/hex_digits.h"

namespace zv::driver {

namespace {

// Upper bound on the description file size (64 MiB), checked before the file is read.
constexpr std::uintmax_t kLargestFile = 64 * 1024 * 1024;

// Strips spaces, tabs and carriage returns from both ends, so files with CRLF line endings parse
// too; a line of blanks only gives an empty string.
std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// A value as written: plain (trimmed), or in double quotes with \" and \\ escapes.
std::optional<std::string> UnquoteValue(const std::string& raw) {
  // A value that does not start with a double quote is returned unchanged, including the empty
  // value.
  if (raw.empty() || raw.front() != '"') return raw;
  std::string value;
  for (size_t i = 1; i < raw.size(); ++i) {
    // The closing quote must be the last character: "a b" is accepted as a b, but "a b" x fails.
    if (raw[i] == '"') return i + 1 == raw.size() ? std::optional<std::string>(value) : std::nullopt;
    // A backslash takes the next character literally, so in "abc\" the final quote is escaped and
    // the value counts as unterminated.
    if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
    value.push_back(raw[i]);
  }
  // Reached only when no unescaped closing quote was found.
  return std::nullopt;
}

// Hex bytes, optionally separated (between bytes only) by blanks, ':', '-' or '.'.
std::optional<std::vector<uint8_t>> ParseHexBytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  // First hex digit of the byte being read; -1 while no digit is pending.
  int high = -1;
  for (char c : text) {
    int digit = zv::platform::HexDigitValue(c);
    if (digit < 0) {
      bool separator = c == ' ' || c == '\t' || c == ':' || c == '-' || c == '.';
      // Separators are allowed only between bytes, so "0a:1b" gives {0x0a, 0x1b} while "0:a1"
      // fails. Text of separators only gives an empty vector, which callers must check.
      if (!separator || high >= 0) return std::nullopt;
      continue;
    }
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  // An odd number of hex digits leaves half a byte and is rejected.
  if (high >= 0) return std::nullopt;
  return bytes;
}

std::optional<HardwareAddress> ParseAddress(const std::string& text) {
  std::optional<std::vector<uint8_t>> bytes = ParseHexBytes(text);
  // Anything other than exactly kHardwareAddressLength bytes is rejected.
  if (!bytes || bytes->size() != kHardwareAddressLength) return std::nullopt;
  HardwareAddress address{};
  std::copy(bytes->begin(), bytes->end(), address.begin());
  return address;
}

// Plain decimal only, with no sign or blanks. The ten-digit cap keeps the uint64 sum from
// overflowing before the UINT32_MAX check: "4294967296" is read as 4294967296 and then rejected.
std::optional<uint32_t> ParseNumber(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::optional<bool> ParseYesNo(const std::string& text) {
  if (text == "yes") return true;
  if (text == "no") return false;
  return std::nullopt;
}

std::optional<uint32_t> ParseConnectionKind(const std::string& text) {
  if (text == "tcp") return ZV_CONNECTION_TCP;
  if (text == "udp") return ZV_CONNECTION_UDP;
  if (text == "raw") return ZV_CONNECTION_RAW_IP;
  return std::nullopt;
}

// Both fields hold network byte order, so they can be stored straight into a connection entry.
struct Endpoint {
  DWORD address;  // network order
  WORD port;      // network order
};

// "a.b.c.d:port"
std::optional<Endpoint> ParseEndpoint(const std::string& text) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  in_addr address{};
  std::optional<uint32_t> port = ParseNumber(text.substr(colon + 1));
  // inet_pton accepts only a dotted IPv4 address, which it stores in network order; the port is
  // checked to be at most 65535 and then converted with htons.
  if (!port || *port > 0xFFFF || inet_pton(AF_INET, text.substr(0, colon).c_str(), &address) != 1) return std::nullopt;
  return Endpoint{address.s_addr, htons(static_cast<uint16_t>(*port))};
}

// The name cut to its field at a character boundary.
void CopyProcessName(HOOKPROC_NETWORKCONNECTION& entry, const std::string& name) {
  // Leaves room for a terminator and then steps back over UTF-8 continuation bytes (10xxxxxx). If
  // the cut falls inside a multibyte character, that whole character is dropped.
  size_t length = std::min(name.size(), kProcessNameLength - 1);
  while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  // Zero-filling first leaves the field terminated after the copied bytes.
  std::memset(entry.ProcessName, 0, sizeof entry.ProcessName);
  std::memcpy(entry.ProcessName, name.data(), length);
}

// A locally administered address that differs per adapter: 02:5a:56:00:00:<n>.
HardwareAddress DefaultAddress(size_t index) {
  // The index fills the last two bytes: adapter 0 gets 00:01, adapter 1 gets 00:02, and adapter
  // 255 gets 00:00 because index + 1 is cut to eight bits.
  return HardwareAddress{0x02, 0x5a, 0x56, 0x00, static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index + 1)};
}

// The parser holds the block it is in. config_->adapters.back() and config_->connections.back()
// refer to the block that was just started, because block_ becomes Adapter or Connection only
// through a start line.
class ConfigParser {
 public:
  ConfigParser(std::string baseDirectory, EmulatedConfig* config)
      : baseDirectory_(std::move(baseDirectory)), config_(config) {}

  // The error text for a bad line; empty when the line was taken.
  std::string TakeLine(const std::string& keyword, const std::string& value) {
    // An adapter or connection line starts a new block whatever block is current.
    if (keyword == "adapter") return StartAdapter(value);
    if (keyword == "connection") return StartConnection(value);
    switch (block_) {
      case Block::Driver: return TakeDriverSetting(keyword, value);
      case Block::Adapter: return TakeAdapterSetting(config_->adapters.back(), keyword, value);
      case Block::Connection: return TakeConnectionSetting(config_->connections.back(), keyword, value);
    }
    return {};
  }

 private:
  // A relative path is joined to the description file's directory; absolute and empty paths are
  // kept as written.
  std::string Resolve(const std::string& path) const {
    if (path.empty() || path.front() == '/') return path;
    return (std::filesystem::path(baseDirectory_) / path).string();
  }

  std::string StartConnection(const std::string& idText) {
    std::optional<uint32_t> id = ParseNumber(idText);
    // Ids run from 1 to UINT32_MAX and must be unique in the file; a new connection is TCP until a
    // kind line says otherwise.
    if (!id || *id == 0) return "connection needs a connection id from 1 up";
    for (const EmulatedConnection& connection : config_->connections) {
      if (connection.entry.ConnectionId == *id) return "connection " + idText + " twice";
    }
    EmulatedConnection connection;
    connection.entry.ConnectionId = *id;
    connection.entry.Kind = ZV_CONNECTION_TCP;
    config_->connections.push_back(std::move(connection));
    block_ = Block::Connection;
    return {};
  }

  std::string StartAdapter(const std::string& deviceName) {
    block_ = Block::Adapter;
    for (const EmulatedAdapter& adapter : config_->adapters) {
      // Names are compared only when not empty, so several unnamed adapters are accepted, though
      // FindAdapter in the world never matches an empty name.
      if (!deviceName.empty() && adapter.facts.deviceName == deviceName) return "adapter \"" + deviceName + "\" twice";
    }
    EmulatedAdapter adapter;
    // The facts start from the device name and "emulated"; description and driver-name lines
    // overwrite fields later.
    adapter.facts = AdapterFacts{deviceName, "emulated", deviceName};
    // Both addresses start from the per-index default and can be replaced separately.
    adapter.permanentAddress = adapter.currentAddress = DefaultAddress(config_->adapters.size());
    config_->adapters.push_back(std::move(adapter));
    return {};
  }

  std::string TakeDriverSetting(const std::string& keyword, const std::string& value) {
    if (keyword == "driver-mode") {
      std::optional<uint32_t> mode = ParseNumber(value);
      // Values above 1 are rejected, as are non-numbers.
      if (!mode || *mode > 1) return "driver-mode must be 0 or 1";
      config_->driverMode = *mode;
    } else if (keyword == "sent-frames") {
      config_->sentFramesPath = Resolve(value);
    } else {
      return "unknown driver setting \"" + keyword + "\" (adapter settings follow an adapter line)";
    }
    return {};
  }

  std::string TakeAdapterSetting(EmulatedAdapter& adapter, const std::string& keyword, const std::string& value) {
    if (keyword == "description") {
      adapter.facts.description = value;
    } else if (keyword == "driver-name") {
      adapter.facts.driverName = value;
    } else if (keyword == "medium") {
      std::optional<uint32_t> medium = ParseNumber(value);
      if (!medium) return "medium must be a number";
      adapter.medium = *medium;
    } else if (keyword == "permanent-address" || keyword == "current-address") {
      std::optional<HardwareAddress> address = ParseAddress(value);
      if (!address) return keyword + " must be six hex bytes";
      (keyword == "permanent-address" ? adapter.permanentAddress : adapter.currentAddress) = *address;
    } else if (keyword == "needs-binding") {
      std::optional<bool> needs = ParseYesNo(value);
      if (!needs) return "needs-binding must be yes or no";
      adapter.needsBinding = *needs;
    } else if (keyword == "peer") {
      adapter.peer = value;
    } else if (keyword == "frame") {
      std::optional<std::vector<uint8_t>> frame = ParseHexBytes(value);
      // A frame must hold at least one byte and at most kEmulatedMaximumFrame bytes.
      if (!frame || frame->empty()) return "frame must be hex bytes";
      if (frame->size() > kEmulatedMaximumFrame) return "frame longer than " + std::to_string(kEmulatedMaximumFrame);
      // Frame and replay lines append sources in file order; each source has exactly one of the
      // two fields set.
      adapter.sources.push_back(EmulatedFrameSource{std::move(*frame), {}});
    } else if (keyword == "replay") {
      if (value.empty()) return "replay needs a file";
      // The replay file is opened only later, by CheckReplayFiles.
      adapter.sources.push_back(EmulatedFrameSource{{}, Resolve(value)});
    } else {
      return "unknown adapter setting \"" + keyword + "\"";
    }
    return {};
  }

  std::string TakeConnectionSetting(EmulatedConnection& connection, const std::string& keyword,
                                    const std::string& value) {
    HOOKPROC_NETWORKCONNECTION& entry = connection.entry;
    if (keyword == "kind") {
      std::optional<uint32_t> kind = ParseConnectionKind(value);
      if (!kind) return "kind must be tcp, udp or raw";
      entry.Kind = *kind;
    } else if (keyword == "local" || keyword == "remote") {
      // A local or remote line sets the address and the port together.
      std::optional<Endpoint> endpoint = ParseEndpoint(value);
      if (!endpoint) return keyword + " must be an IPv4 address, a colon and a port";
      (keyword == "local" ? entry.LocalAddress : entry.RemoteAddress) = endpoint->address;
      (keyword == "local" ? entry.LocalPort : entry.RemotePort) = endpoint->port;
    } else if (keyword == "process") {
      CopyProcessName(entry, value);
    } else if (keyword == "owner") {
      connection.ownerPath = value;
      // OwnerReference is set to the connection's own id when an owner path is given and cleared
      // when it is empty.
      entry.OwnerReference = value.empty() ? 0 : entry.ConnectionId;
    } else if (keyword == "lookup") {
      if (value != "driver" && value != "process") return "lookup must be driver or process";
      // "process" stores 1 and "driver" stores 0.
      entry.LookupByProcess = value == "process" ? 1 : 0;
    } else if (keyword == "packet") {
      return TakeConnectionPacket(connection, value);
    } else if (keyword == "dropped") {
      std::optional<uint32_t> dropped = ParseNumber(value);
      if (!dropped) return "dropped must be a number";
      connection.dropped = *dropped;
    } else {
      // Any other keyword is tried as a numeric field.
      return TakeConnectionNumber(entry, keyword, value);
    }
    return {};
  }

  std::string TakeConnectionNumber(HOOKPROC_NETWORKCONNECTION& entry, const std::string& keyword,
                                   const std::string& value) {
    std::optional<uint32_t> number = ParseNumber(value);
    // Maps the unsigned numeric keywords to their entry fields; null means the keyword is not one
    // of them.
    DWORD* field = keyword == "pid"        ? &entry.ProcessId
                   : keyword == "key"      ? &entry.EndpointKey
                   : keyword == "sent"     ? &entry.BytesSent
                   : keyword == "received" ? &entry.BytesReceived
                                           : nullptr;
    if (keyword == "state") {
      // state is stored as a signed LONG, so it is capped at INT32_MAX.
      if (!number || *number > INT32_MAX) return "state must be a number";
      entry.State = static_cast<LONG>(*number);
      return {};
    }
    // The keyword is checked before the number, so an unknown keyword is reported as unknown even
    // when its value is not a number.
    if (field == nullptr) return "unknown connection setting \"" + keyword + "\"";
    if (!number) return keyword + " must be a number";
    *field = *number;
    return {};
  }

  static std::string TakeConnectionPacket(EmulatedConnection& connection, const std::string& value) {
    // The line is a direction word, then optional hex bytes; "in" alone queues an empty payload.
    size_t split = value.find_first_of(" \t");
    std::string way = value.substr(0, split);
    if (way != "in" && way != "out") return "packet must begin with in or out";
    std::optional<std::vector<uint8_t>> payload =
        split == std::string::npos ? std::vector<uint8_t>{} : ParseHexBytes(Trim(value.substr(split)));
    if (!payload) return "packet payload must be hex bytes";
    // Payloads are capped at half the frame maximum.
    if (payload->size() > kEmulatedMaximumFrame / 2) return "packet payload too long";
    uint32_t direction = way == "in" ? ZV_DIRECTION_INCOMING : ZV_DIRECTION_OUTGOING;
    connection.packets.push_back(EmulatedConnectionPacket{direction, std::move(*payload)});
    return {};
  }

  enum class Block { Driver, Adapter, Connection };

  // Directory against which Resolve joins relative paths.
  std::string baseDirectory_;
  // Not owned; this is the caller's config, which the parser fills in place.
  EmulatedConfig* config_;
  Block block_ = Block::Driver;
};

// Each replay source is opened only to read its link type and then closed. The first file that
// fails to open or is not DLT_EN10MB stops the check with an error naming it.
bool CheckReplayFiles(const EmulatedConfig& config, std::string* error) {
  for (const EmulatedAdapter& adapter : config.adapters) {
    for (const EmulatedFrameSource& source : adapter.sources) {
      if (source.replayPath.empty()) continue;
      char pcapError[PCAP_ERRBUF_SIZE] = {};
      pcap_t* replay = pcap_open_offline(source.replayPath.c_str(), pcapError);
      if (replay == nullptr) {
        *error = "replay file \"" + source.replayPath + "\": " + pcapError;
        return false;
      }
      bool ethernet = pcap_datalink(replay) == DLT_EN10MB;
      pcap_close(replay);
      if (!ethernet) {
        *error = "replay file \"" + source.replayPath + "\" does not hold Ethernet frames";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool ParseEmulatedConfig(const std::string& text, const std::string& baseDirectory, EmulatedConfig* config,
                         std::string* error) {
  *config = EmulatedConfig{};
  ConfigParser parser(baseDirectory, config);
  std::istringstream lines(text);
  std::string line;
  // Line numbers count every line, including blank and comment lines, so error messages match the
  // file as it is seen.
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    size_t split = trimmed.find_first_of(" \t");
    std::string keyword = trimmed.substr(0, split);
    // The value is everything after the first blank or tab, trimmed; a keyword alone gets an empty
    // value.
    std::optional<std::string> value = UnquoteValue(split == std::string::npos ? "" : Trim(trimmed.substr(split)));
    std::string problem = value ? parser.TakeLine(keyword, *value) : "unterminated quoted value";
    if (!problem.empty()) {
      *error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
  }
  return true;
}

bool LoadEmulatedConfig(const std::string& path, EmulatedConfig* config, std::string* error) {
  std::error_code failure;
  // file_size reports a missing or unreadable path through failure instead of throwing.
  std::uintmax_t size = std::filesystem::file_size(path, failure);
  if (failure || size > kLargestFile) {
    *error = failure ? "cannot read \"" + path + "\"" : "\"" + path + "\" is too large";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Checks the input stream after the whole file has been copied into the string stream.
  if (!in) {
    *error = "cannot read \"" + path + "\"";
    return false;
  }
  // Relative paths inside the file are resolved against the directory that holds it.
  std::string base = std::filesystem::path(path).parent_path().string();
  if (!ParseEmulatedConfig(text.str(), base, config, error)) {
    *error = path + ": " + *error;
    return false;
  }
  // Replay files are checked only after the whole text has parsed.
  return CheckReplayFiles(*config, error);
}

}  // namespace zv::driver

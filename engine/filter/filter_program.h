// A compiled display filter: the tests it makes on a packet's fields and how they join.
// Built by CompileDisplayFilter, read by FilterMatcher; nothing in it changes per packet.
#pragma once

#include <regex.h>

#include <memory>
#include <vector>

#include "engine/filter/filter_literal.h"
#include "sdk/zvsdk.h"

// What a field name in a filter stands for.
struct FilterField {
  enum class Source {
    kKeys,         // nodes carrying one of `keys`
    kProtocol,     // a protocol without keys, found by its registered name
    kFrameNumber,  // the host's frame keys
    kFrameLength,
    kFrameTime,
    kFrameBytes,   // "frame": the whole frame
    kTcpStream,    // the packet's place in its list: tcp.stream and udp.stream
    kUdpStream,
  };

  // True for tcp.stream and udp.stream, which need the list's packets numbered by conversation.
  bool IsStream() const { return source == Source::kTcpStream || source == Source::kUdpStream; }
  // True for the fields read from the packet's field tree.
  bool IsInTree() const { return source == Source::kKeys || source == Source::kProtocol; }
  Source source = Source::kKeys;
  std::vector<const ZV_FIELD_KEY*> keys;  // the named key and every key naming it as its either side
  PROTOCOL_HANDLE protocol = nullptr;
  DWORD type = ZV_FIELD_PROTOCOL;
};

enum class FilterRelation { kPresent, kEqual, kNotEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual, kContains,
                            kMatches, kIn };

struct RegexDeleter {
  void operator()(regex_t* regex) const {
    regfree(regex);
    delete regex;
  }
};

struct FilterTest {
  FilterField field;
  FilterRelation relation = FilterRelation::kPresent;
  std::vector<FilterLiteral> values;  // one, or the members of a set
  std::unique_ptr<regex_t, RegexDeleter> regex;
};

struct FilterNode {
  enum class Kind { kTest, kAnd, kOr, kNot };
  Kind kind = Kind::kTest;
  size_t left = 0;   // kAnd, kOr, kNot: a node index; kTest: the test's index
  size_t right = 0;  // kAnd, kOr
};

struct FilterProgram {
  std::vector<FilterTest> tests;
  std::vector<FilterNode> nodes;
  size_t root = 0;
  bool needsFieldTree = false;  // false when only frame keys are tested
  bool needsStreams = false;    // tcp.stream or udp.stream is tested
};

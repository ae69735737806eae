// The display filter compiler: a recursive-descent parser over the lexer's tokens,
//   or   := and (("||" | "or") and)*
//   and  := not (("&&" | "and") not)*
//   not  := ("!" | "not") not | "(" or ")" | test
//   test := field [relation value | "contains" value | "matches" text | "in" "{" values "}"]
// field names resolved against the registered keys and protocols, values read by the
// field's type. The first problem stops it, with its position.
#include <cctype>
#include <string>
#include <vector>

#include "engine/dissection/field_keys.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/filter/display_filter.h"
#include "engine/filter/filter_lexer.h"

namespace {

// Deeper nesting than this is refused, so that parsing and evaluating never run out of stack.
constexpr size_t kMostNesting = 200;

// The first error is thrown as this type and caught only in the two entry points, so one problem
// ends the whole parse.
struct CompileFailure {
  FilterError error;
};

bool IsComparison(TokenKind kind) {
  switch (kind) {
    case TokenKind::kEqual:
    case TokenKind::kNotEqual:
    case TokenKind::kLess:
    case TokenKind::kLessOrEqual:
    case TokenKind::kGreater:
    case TokenKind::kGreaterOrEqual: return true;
    default: return false;
  }
}

FilterRelation ComparisonOf(TokenKind kind) {
  switch (kind) {
    case TokenKind::kEqual: return FilterRelation::kEqual;
    case TokenKind::kNotEqual: return FilterRelation::kNotEqual;
    case TokenKind::kLess: return FilterRelation::kLess;
    case TokenKind::kLessOrEqual: return FilterRelation::kLessOrEqual;
    case TokenKind::kGreater: return FilterRelation::kGreater;
    // kGreaterOrEqual falls to the default; callers check IsComparison first.
    default: return FilterRelation::kGreaterOrEqual;
  }
}

// Only protocol names are lowered; the filter text is compared as written, so a protocol
// registered as "TCP" is matched by "tcp" and not by "TCP".
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class Compiler {
 public:
  // Reading the first token here means current_ always holds the next token not yet consumed.
  explicit Compiler(std::string_view text) : lexer_(text) { Advance(); }

  FilterField Field() {
    // The keys are fetched on each call, so a name resolves against the keys registered at that
    // moment.
    keys_ = PsGetFieldKeys();
    if (current_.kind != TokenKind::kWord) Expected("a field or protocol name");
    FilterField field = Resolve(current_);
    Advance();
    // A field name must be the whole text; anything after the name is an error.
    if (current_.kind != TokenKind::kEnd) Expected("the end of the field name");
    return field;
  }

  FilterProgram Compile() {
    keys_ = PsGetFieldKeys();
    if (current_.kind == TokenKind::kEnd) Fail(current_, "expected a field or protocol name, found an empty filter");
    program_.root = Or(0);
    if (current_.kind != TokenKind::kEnd) Expected("'&&', '||' or the end of the filter");
    return std::move(program_);
  }

 private:
  // [[noreturn]] lets functions such as Resolve end with Fail and no return value.
  [[noreturn]] void Fail(const Token& at, std::string message) { throw CompileFailure{{at.position, std::move(message)}}; }
  [[noreturn]] void Expected(const std::string& what) {
    // For an invalid token, the lexer's text is used as the whole message.
    if (current_.kind == TokenKind::kInvalid) Fail(current_, current_.text);
    Fail(current_, "expected " + what + ", found " + DescribeToken(current_));
  }
  void Advance() { current_ = lexer_.Next(); }

  size_t Add(FilterNode node) {
    // Nodes refer to each other by index. Child nodes are added before their parent, so a parent
    // always has a higher index than its children.
    program_.nodes.push_back(node);
    return program_.nodes.size() - 1;
  }

  size_t Or(size_t depth) {
    size_t left = And(depth);
    while (current_.kind == TokenKind::kOr) {
      Advance();
      // Left-associative: "a || b || c" becomes Or(Or(a, b), c). Because Or calls And, "&&" binds
      // tighter than "||".
      left = Add({FilterNode::Kind::kOr, left, And(depth)});
    }
    return left;
  }

  size_t And(size_t depth) {
    size_t left = Not(depth);
    while (current_.kind == TokenKind::kAnd) {
      Advance();
      left = Add({FilterNode::Kind::kAnd, left, Not(depth)});
    }
    return left;
  }

  size_t Not(size_t depth) {
    // Depth grows only at "!" and "(", so 201 levels nest and the 202nd is refused.
    if (depth > kMostNesting) Fail(current_, "the filter is nested too deeply");
    if (current_.kind == TokenKind::kNot) {
      Advance();
      // The second child slot is unused for a kNot node.
      return Add({FilterNode::Kind::kNot, Not(depth + 1), 0});
    }
    if (current_.kind == TokenKind::kOpenParen) {
      Advance();
      size_t inner = Or(depth + 1);
      if (current_.kind != TokenKind::kCloseParen) Expected("')'");
      Advance();
      // Parentheses group only and add no node.
      return inner;
    }
    return Test();
  }

  size_t Test() {
    if (current_.kind != TokenKind::kWord) Expected("a field or protocol name");
    FilterTest test;
    test.field = Resolve(current_);
    Token fieldToken = current_;
    Advance();
    // A field with no relation after it keeps FilterTest's default relation and has no values.
    if (IsComparison(current_.kind)) {
      test.relation = ComparisonOf(current_.kind);
      Advance();
      test.values.push_back(Value(test.field, fieldToken, false));
    } else if (current_.kind == TokenKind::kContains) {
      Advance();
      test.relation = FilterRelation::kContains;
      test.values.push_back(ContainedValue(test.field, fieldToken));
    } else if (current_.kind == TokenKind::kMatches) {
      Advance();
      test.relation = FilterRelation::kMatches;
      test.regex = Pattern(test.field, fieldToken);
    } else if (current_.kind == TokenKind::kIn) {
      Advance();
      test.relation = FilterRelation::kIn;
      test.values = Set(test.field, fieldToken);
    }
    // These flags accumulate over all tests, telling the evaluator whether any test needs the
    // field tree or the streams.
    program_.needsFieldTree = program_.needsFieldTree || test.field.IsInTree();
    program_.needsStreams = program_.needsStreams || test.field.IsStream();
    program_.tests.push_back(std::move(test));
    // For a kTest node, the first index points into program_.tests.
    return Add({FilterNode::Kind::kTest, program_.tests.size() - 1, 0});
  }

  FilterField Resolve(const Token& name) {
    FilterField field;
    // Collects every key with this name and every key whose Either key has it. The type comes from
    // the first key with the exact name.
    for (const FieldKeyEntry& entry : keys_) {
      const ZV_FIELD_KEY* key = entry.key;
      bool named = name.text == key->Key;
      if (named && field.keys.empty()) field.type = key->Type;
      if (named || (key->Either != nullptr && name.text == key->Either->Key)) field.keys.push_back(key);
    }
    // Field keys come before the name "frame" and before protocol names.
    if (!field.keys.empty()) return FrameKeyField(field);
    if (name.text == "frame") {
      field.source = FilterField::Source::kFrameBytes;
      field.type = ZV_FIELD_BYTES;
      return field;
    }
    for (PROTOCOL_HANDLE protocol : ProtocolRegistry()) {
      if (Lower(protocol->ProtocolName) == name.text) {
        field.source = FilterField::Source::kProtocol;
        field.protocol = protocol;
        return field;
      }
    }
    Fail(name, "'" + name.text + "' is neither a field nor a protocol name (zvcli fields --list shows them)");
  }

  static FilterField FrameKeyField(FilterField field) {
    const ZV_FIELD_KEY* key = field.keys.front();
    // Keys are compared by address, so only these exact key objects get a special source.
    if (key == &kFrameNumberKey) field.source = FilterField::Source::kFrameNumber;
    if (key == &kFrameLengthKey) field.source = FilterField::Source::kFrameLength;
    if (key == &kFrameTimeKey) field.source = FilterField::Source::kFrameTime;
    if (key == &kTcpStreamKey) field.source = FilterField::Source::kTcpStream;
    if (key == &kUdpStreamKey) field.source = FilterField::Source::kUdpStream;
    return field;
  }

  void RefuseProtocol(const FilterField& field, const Token& name, const char* relation) {
    if (field.type == ZV_FIELD_PROTOCOL) {
      Fail(name, "'" + name.text + "' is a protocol: it stands alone and cannot be used with " + relation);
    }
  }

  FilterLiteral Value(const FilterField& field, const Token& name, bool inSet) {
    RefuseProtocol(field, name, inSet ? "'in'" : "a comparison");
    // A value may be a bare word or a quoted string.
    if (current_.kind != TokenKind::kWord && current_.kind != TokenKind::kString) {
      Expected(std::string(LiteralExpectation(field.type)));
    }
    auto literal = ParseLiteral(field.type, current_.text, current_.kind == TokenKind::kString, inSet);
    // ParseLiteral reads the text by the field's type; when it fails, the error names the field.
    if (!literal) Expected(std::string(LiteralExpectation(field.type)) + " for " + name.text);
    Advance();
    return *literal;
  }

  FilterLiteral ContainedValue(const FilterField& field, const Token& name) {
    if (field.type != ZV_FIELD_BYTES && field.type != ZV_FIELD_TEXT) {
      Fail(name, "'contains' needs a bytes or text field; " + name.text + " is " +
                     std::string(FieldKeyTypeName(field.type)));
    }
    return Value(field, name, false);
  }

  std::unique_ptr<regex_t, RegexDeleter> Pattern(const FilterField& field, const Token& name) {
    if (field.type != ZV_FIELD_BYTES && field.type != ZV_FIELD_TEXT) {
      Fail(name, "'matches' needs a bytes or text field; " + name.text + " is " +
                     std::string(FieldKeyTypeName(field.type)));
    }
    if (current_.kind != TokenKind::kString) Expected("a regular expression in quotes");
    std::unique_ptr<regex_t, RegexDeleter> regex(new regex_t);
    // Extended syntax, case-insensitive, with no submatch positions kept.
    int status = regcomp(regex.get(), current_.text.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB);
    if (status != 0) {
      char message[256];
      regerror(status, regex.get(), message, sizeof message);
      delete regex.release();  // regcomp keeps nothing when it fails
      Fail(current_, std::string("invalid regular expression: ") + message);
    }
    Advance();
    return regex;
  }

  std::vector<FilterLiteral> Set(const FilterField& field, const Token& name) {
    RefuseProtocol(field, name, "'in'");
    if (current_.kind != TokenKind::kOpenBrace) Expected("'{'");
    Advance();
    std::vector<FilterLiteral> members;
    while (current_.kind != TokenKind::kCloseBrace) {
      members.push_back(Value(field, name, true));
      // Commas are optional, so "{1 2}" and "{1, 2}" are the same. An unclosed set ends in Value's
      // error, not an endless loop.
      if (current_.kind == TokenKind::kComma) Advance();
    }
    // An empty set "{}" is refused.
    if (members.empty()) Expected(std::string(LiteralExpectation(field.type)));
    Advance();
    return members;
  }

  FilterLexer lexer_;
  Token current_;
  FilterProgram program_;
  std::vector<FieldKeyEntry> keys_;
};

}  // namespace

std::string FilterErrorText(const FilterError& error) {
  // Positions count from 0 inside the compiler and from 1 in the text shown.
  return "character " + std::to_string(error.position + 1) + ": " + error.message;
}

int ResolveFilterField(std::string_view name, FilterField* field, FilterError* error) {
  try {
    *field = Compiler(name).Field();
    return PS_SUCCESS;
  } catch (const CompileFailure& failure) {
    if (error != nullptr) *error = failure.error;
  }
  return PS_INVALID_PARAMETER;
}

int CompileDisplayFilter(std::string_view text, std::unique_ptr<FilterProgram>* program, FilterError* error) {
  try {
    *program = std::make_unique<FilterProgram>(Compiler(text).Compile());
    return PS_SUCCESS;
  } catch (const CompileFailure& failure) {
    if (error != nullptr) *error = failure.error;
  } catch (const std::bad_alloc&) {
    if (error != nullptr) *error = FilterError{0, "out of memory"};
  }
  // On any failure, the caller's program is left empty.
  program->reset();
  return PS_INVALID_PARAMETER;
}

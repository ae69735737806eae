// The words of a display filter: field names and values, quoted texts, operators in both
// spellings (== and eq, && and and), parentheses and set braces.
#pragma once

#include <string>
#include <string_view>

enum class TokenKind {
  kEnd,
  kWord,    // a field name or a value: letters, digits and . _ : / -
  kString,  // a quoted text, its escapes resolved
  kOpenParen,
  kCloseParen,
  kOpenBrace,
  kCloseBrace,
  kComma,
  kAnd,
  kOr,
  kNot,
  kEqual,
  kNotEqual,
  kLess,
  kLessOrEqual,
  kGreater,
  kGreaterOrEqual,
  kContains,
  kMatches,
  kIn,
  kInvalid,  // text names what is wrong
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  size_t position = 0;  // byte offset in the filter text
  std::string text;     // the word, the string's value, or what is wrong
};

class FilterLexer {
 public:
  explicit FilterLexer(std::string_view filter) : filter_(filter) {}
  Token Next();

 private:
  Token Operator(size_t start);
  Token QuotedString(size_t start);
  Token Word(size_t start);

  std::string_view filter_;
  size_t at_ = 0;
};

// How a token is named in "expected ..., found ..." messages.
std::string DescribeToken(const Token& token);

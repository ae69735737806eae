/*
 * Splits a display filter into tokens one at a time. Each Next call skips spaces, then reads a
 * quoted text, a word or an operator from the offset at_, which only moves forward. Words are
 * checked against a keyword table, so 'and' becomes an operator while 'and2' stays a word. Errors
 * are returned as kInvalid tokens whose text is the message, and DescribeToken passes that message
 * through unchanged.
 */
#include "engine/filter/filter_lexer.h"

#include <cctype>

namespace {

bool IsWordCharacter(char c) {
  // The extra characters make hex pairs, prefixes and ranges lex as one word: 00:11:22:33:44:55,
  // a.b.c.d/24 and 8000..8080 each come out as a single kWord.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == ':' || c == '/' || c == '-';
}

struct Keyword {
  std::string_view word;
  TokenKind kind;
};

// Matched whole and case-sensitively, so AND or Eq stay plain words.
constexpr Keyword kKeywords[] = {
    {"and", TokenKind::kAnd},         {"or", TokenKind::kOr},          {"not", TokenKind::kNot},
    {"eq", TokenKind::kEqual},        {"ne", TokenKind::kNotEqual},    {"lt", TokenKind::kLess},
    {"le", TokenKind::kLessOrEqual},  {"gt", TokenKind::kGreater},     {"ge", TokenKind::kGreaterOrEqual},
    {"contains", TokenKind::kContains}, {"matches", TokenKind::kMatches}, {"in", TokenKind::kIn},
};

// Gives -1 for a non-hex character so that callers can reject it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Token FilterLexer::Next() {
  while (at_ < filter_.size() && std::isspace(static_cast<unsigned char>(filter_[at_])) != 0) ++at_;
  size_t start = at_;
  // At the end, every further call returns kEnd with empty text, positioned at the filter's
  // length.
  if (at_ == filter_.size()) return Token{TokenKind::kEnd, start, {}};
  char c = filter_[at_];
  if (c == '"') return QuotedString(start);
  if (IsWordCharacter(c)) return Word(start);
  return Operator(start);
}

Token FilterLexer::Operator(size_t start) {
  struct Spelling {
    std::string_view text;
    TokenKind kind;
  };
  // Two-character spellings come before their one-character prefixes, so '<=' is not read as '<'
  // followed by an unexpected '='.
  static constexpr Spelling kOperators[] = {
      {"&&", TokenKind::kAnd},          {"||", TokenKind::kOr},          {"==", TokenKind::kEqual},
      {"!=", TokenKind::kNotEqual},     {"<=", TokenKind::kLessOrEqual}, {">=", TokenKind::kGreaterOrEqual},
      {"!", TokenKind::kNot},           {"<", TokenKind::kLess},         {">", TokenKind::kGreater},
      {"(", TokenKind::kOpenParen},     {")", TokenKind::kCloseParen},   {"{", TokenKind::kOpenBrace},
      {"}", TokenKind::kCloseBrace},    {",", TokenKind::kComma},
  };
  std::string_view rest = filter_.substr(start);
  for (const Spelling& spelling : kOperators) {
    if (rest.starts_with(spelling.text)) {
      at_ += spelling.text.size();
      return Token{spelling.kind, start, std::string(spelling.text)};
    }
  }
  // Stepping past the bad character keeps the lexer moving, so a caller that goes on calling Next
  // does not loop.
  ++at_;
  std::string what = "unexpected character '";
  what += filter_[start];
  what += "'";
  if (filter_[start] == '=') what += " (compare with ==)";
  if (filter_[start] == '&' || filter_[start] == '|') what += " (join with && or ||)";
  return Token{TokenKind::kInvalid, start, what};
}

Token FilterLexer::QuotedString(size_t start) {
  std::string value;
  for (++at_; at_ < filter_.size(); ++at_) {
    char c = filter_[at_];
    if (c == '"') {
      ++at_;
      return Token{TokenKind::kString, start, value};
    }
    if (c != '\\') {
      value += c;
      continue;
    }
    // A backslash as the last character leads to the unclosed-text error.
    if (++at_ == filter_.size()) break;
    char escaped = filter_[at_];
    if (escaped == 'n') value += '\n';
    else if (escaped == 't') value += '\t';
    else if (escaped == 'r') value += '\r';
    else if (escaped == 'x' && at_ + 2 < filter_.size() && HexDigit(filter_[at_ + 1]) >= 0 &&
             HexDigit(filter_[at_ + 2]) >= 0) {
      // \x41 gives 4*16+1 = 65. With fewer than two hex digits after it, the x itself is kept and
      // the characters that follow are read normally.
      value += static_cast<char>(HexDigit(filter_[at_ + 1]) * 16 + HexDigit(filter_[at_ + 2]));
      at_ += 2;
    } else {
      value += escaped;  // \" \\ and any other character stand for themselves
    }
  }
  // Reported at the offset of the opening quote.
  return Token{TokenKind::kInvalid, start, "a text opened with \" is not closed"};
}

Token FilterLexer::Word(size_t start) {
  while (at_ < filter_.size() && IsWordCharacter(filter_[at_])) ++at_;
  std::string word(filter_.substr(start, at_ - start));
  for (const Keyword& keyword : kKeywords) {
    if (word == keyword.word) return Token{keyword.kind, start, word};
  }
  return Token{TokenKind::kWord, start, word};
}

std::string DescribeToken(const Token& token) {
  switch (token.kind) {
    case TokenKind::kEnd: return "the end of the filter";
    case TokenKind::kString: return "the text \"" + token.text + "\"";
    case TokenKind::kInvalid: return token.text;
    default: return "'" + token.text + "'";
  }
}

/*
 * Converts between the settings tree and the text of a REGEDIT4 file. ParseRegFile splits the text
 * into lines and demands the header on the first. It hands every later line to ParseLine, which
 * sends key lines through SplitKeyPath into a SettingsTreeBuilder and sends value lines to the key
 * named last, so repeated keys and values merge. SerializeRegFile walks the tree depth first,
 * writing each key's header and values before its subkeys, with the escaping the parser undoes.
 */
#include "platform/reg_file_format.h"

#include <cstdio>
#include <optional>

#include "platform/hex_digits.h"
#include "platform/settings_tree_builder.h"

namespace zv::settings {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kDwordPrefix = "dword:";
constexpr size_t kDwordDigits = 8;

// True for an empty line or one of only spaces and tabs; such lines are skipped anywhere after the
// header.
bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Takes a quoted name or text from the front of *line, undoing the escapes.
bool TakeQuoted(std::string_view* line, std::string* out, std::string* error) {
  if (line->empty() || line->front() != '"') {
    *error = "a quoted name or text was expected";
    return false;
  }
  out->clear();
  // Starts after the opening quote: for "a\"b"=x the loop yields a"b and leaves =x in *line. On
  // failure *line is left untouched.
  for (size_t i = 1; i < line->size(); ++i) {
    char c = (*line)[i];
    if (c == '"') {
      line->remove_prefix(i + 1);
      return true;
    }
    if (c == '\\') {
      if (i + 1 == line->size() || ((*line)[i + 1] != '\\' && (*line)[i + 1] != '"')) {
        *error = "a backslash must be followed by \\ or \"";
        return false;
      }
      c = (*line)[++i];
    }
    out->push_back(c);
  }
  *error = "a quote is not closed";
  return false;
}

// Exactly eight digits are needed, so "1f" fails; each digit shifts the earlier ones four bits
// left, so eight digits fill 32 bits with no overflow.
bool ParseDword(std::string_view digits, uint32_t* value) {
  if (digits.size() != kDwordDigits) return false;
  uint32_t result = 0;
  for (char c : digits) {
    int digit = zv::platform::HexDigitValue(c);
    if (digit < 0) return false;
    result = result << 4 | static_cast<uint32_t>(digit);
  }
  *value = result;
  return true;
}

bool ParseValueLine(std::string_view line, SettingsValue* value, std::string* error) {
  if (!TakeQuoted(&line, &value->name, error)) return false;
  if (value->name.empty()) {
    *error = "a value name is empty";
    return false;
  }
  if (line.empty() || line.front() != '=') {
    *error = "'=' must follow the value name";
    return false;
  }
  line.remove_prefix(1);
  // A dword has no quotes, and any character after its eight digits fails the size check;
  // otherwise one quoted text must end the line.
  if (line.starts_with(kDwordPrefix)) {
    uint32_t number = 0;
    if (!ParseDword(line.substr(kDwordPrefix.size()), &number)) {
      *error = "a dword needs exactly 8 hexadecimal digits";
      return false;
    }
    value->data = number;
    return true;
  }
  std::string text;
  if (!TakeQuoted(&line, &text, error)) return false;
  if (!line.empty()) {
    *error = "characters follow the closing quote";
    return false;
  }
  value->data = std::move(text);
  return true;
}

bool ParseKeyLine(std::string_view line, std::vector<std::string>* path, std::string* error) {
  std::optional<std::vector<std::string>> names;
  // The caller has already seen '[', so only the closing bracket is checked; "[]" and "[A\]" fail
  // because SplitKeyPath refuses empty names.
  if (line.size() >= 2 && line.back() == ']') names = SplitKeyPath(line.substr(1, line.size() - 2));
  if (!names) {
    *error = "a key line must be [name\\name...] with no empty name";
    return false;
  }
  *path = std::move(*names);
  return true;
}

// Reads one line after the header; *current is the key that values belong to.
bool ParseLine(std::string_view line, SettingsTreeBuilder* tree, std::optional<SettingsTreeBuilder::KeyId>* current,
               std::string* error) {
  if (IsBlank(line)) return true;
  if (line.front() == '[') {
    std::vector<std::string> path;
    if (!ParseKeyLine(line, &path, error)) return false;
    *current = tree->Key(path);
    return true;
  }
  if (line.front() == '"') {
    if (!current->has_value()) {
      *error = "a value comes before any key";
      return false;
    }
    SettingsValue value;
    if (!ParseValueLine(line, &value, error)) return false;
    // A repeated value name overwrites the earlier data in its first place, so the last line wins.
    tree->Value(**current, std::move(value));
    return true;
  }
  *error = "the line is neither a key nor a value";
  return false;
}

// Escapes exactly the two characters TakeQuoted accepts after a backslash, so a written name reads
// back the same.
void AppendQuoted(std::string* out, std::string_view text) {
  out->push_back('"');
  for (char c : text) {
    if (c == '\\' || c == '"') out->push_back('\\');
    out->push_back(c);
  }
  out->push_back('"');
}

void AppendValue(std::string* out, const SettingsValue& value) {
  AppendQuoted(out, value.name);
  out->push_back('=');
  if (const auto* text = std::get_if<std::string>(&value.data)) {
    AppendQuoted(out, *text);
  } else {
    // Sized for the longest output, fourteen characters plus the NUL; %08x pads to the eight
    // digits ParseDword demands.
    char dword[sizeof("dword:ffffffff")];
    std::snprintf(dword, sizeof(dword), "dword:%08x", std::get<uint32_t>(value.data));
    out->append(dword);
  }
  out->push_back('\n');
}

void AppendKey(std::string* out, const SettingsKey& key, const std::string& path) {
  // The leading newline gives the blank line before each key; the path joins the names below root
  // with backslashes.
  out->append("\n[").append(path).append("]\n");
  for (const SettingsValue& value : key.values) AppendValue(out, value);
  // Subkeys follow all the key's values, so each value line is read while its own key is current.
  for (const SettingsKey& subkey : key.subkeys) AppendKey(out, subkey, path + '\\' + subkey.name);
}

}  // namespace

bool ParseRegFile(std::string_view text, SettingsKey* root, std::string* error) {
  *root = SettingsKey{};
  // Checked over the whole text before any line is read; *root was already reset, so every failure
  // leaves it empty.
  if (text.find('\0') != std::string_view::npos) {
    *error = "the file holds a NUL byte";
    return false;
  }
  if (text.empty()) return true;  // an empty file: an empty store
  SettingsTreeBuilder parsed;
  std::optional<SettingsTreeBuilder::KeyId> current;
  size_t lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final newline the last line runs to the end of the text; a trailing "\n" yields no
    // extra empty line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string fault;
    // The first line must equal the header exactly once a trailing CR is removed.
    bool understood = lineNumber == 1 ? line == kHeader : ParseLine(line, &parsed, &current, &fault);
    if (!understood) {
      if (lineNumber == 1) fault = "the first line is not REGEDIT4";
      *error = "line " + std::to_string(lineNumber) + ": " + fault;
      return false;
    }
  }
  *root = parsed.Build();
  return true;
}

std::string SerializeRegFile(const SettingsKey& root) {
  std::string out(kHeader);
  out.push_back('\n');
  // The root's own values are not written, and each top-level path starts with that key's name.
  for (const SettingsKey& key : root.subkeys) AppendKey(&out, key, key.name);
  return out;
}

}  // namespace zv::settings

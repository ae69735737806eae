/*
 * Escapes only angle brackets while appending text to HTML; '&' and quotes are copied unchanged.
 */
#include "engine/export/html_text.h"

void AppendHtmlText(std::string& html, std::string_view text) {
  for (char c : text) {
    if (c == '<') {
      html += "&lt;";
    } else if (c == '>') {
      html += "&gt;";
    } else {
      html += c;
    }
  }
}

// Texts placed in HTML reports: every "<" becomes "&lt;" and every ">" becomes "&gt;",
// so no text from a frame or a file can open a tag. Nothing else is changed.
#pragma once

#include <string>
#include <string_view>

void AppendHtmlText(std::string& html, std::string_view text);

#pragma once
// Windows-1252 text (a tape label as the programs hold it) as UTF-8, the
// encoding of file names and of what users type.

#include <string>
#include <string_view>

[[nodiscard]] std::string AnsiToUtf8(std::string_view ansi);

// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, char32_t code);

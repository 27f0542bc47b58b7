#pragma once
// Windows-1252 text (a tape label as the programs hold it) as UTF-8, the
// encoding of file names and of what users type.

#include <string>
#include <string_view>

[[nodiscard]] std::string AnsiToUtf8(std::string_view ansi);

#pragma once
// printf-style formatting into a std::string, for messages and report texts
// whose layouts are written as format strings ("%17s", "%08.8X").

#include <cstdarg>
#include <string>

[[nodiscard]] std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[nodiscard]] std::string StringPrintfV(const char* format, std::va_list args);

#pragma once
// printf-style formatting into a std::string, for report texts whose layouts
// are written as format strings ("%17s", "%08.8X").

#include <string>

[[nodiscard]] std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

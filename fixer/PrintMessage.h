#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

// The printf-style formatting of the fixer's messages, of any length.
[[nodiscard]] std::string FormatMessageV(const char* format, std::va_list args);

// Formats printf-style, hands the finished text to the debugger output, then
// writes it to the stream unchanged. Every line of the fixer except the
// spinner goes through here.
void PrintMessage(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

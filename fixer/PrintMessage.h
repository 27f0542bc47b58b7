#pragma once
#include <cstdio>

// Formats printf-style, hands the finished text to the debugger output, then
// writes it to the stream unchanged. Every line of the fixer except the
// spinner goes through here.
void PrintMessage(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

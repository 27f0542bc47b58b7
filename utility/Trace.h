#pragma once
// Diagnostic traces that never reach the user (see platform/Trace.h).

#define BrevixAfxTraceEx(...) BrevixTrace(__FILE__, __LINE__, __func__, __VA_ARGS__)

void BrevixTrace(const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

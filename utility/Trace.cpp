/*
 * Formats a printf-style message only when platform tracing is on, prefixes it with file, line and
 * function, and sends it to the platform's debug output.
 */
#include "utility/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/Trace.h"

void BrevixTrace(const char* file, int line, const char* function, const char* format, ...)
{
    if (!platform::TracingEnabled())
        return;
    char message[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf truncates anything past 1023 characters and always terminates the buffer.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    platform::DebugOutput(std::string(file) + "(" + std::to_string(line) + "): " + function + ": " + message);
}

/*
 * Copies trace text to standard error only when ORDAVIS_TRACE is non-empty, reading the variable
 * once per process and adding a newline when the text lacks a final one.
 */
#include "platform/Trace.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

bool TracingEnabled()
{
    static const bool enabled = [] {
        const char* value = std::getenv("ORDAVIS_TRACE");
        return value != nullptr && *value != '\0';
    }();
    return enabled;
}

void DebugOutput(std::string_view text)
{
    if (!TracingEnabled())
        return;
    std::fprintf(stderr, "[trace] %.*s", static_cast<int>(text.size()), text.data());
    if (text.empty() || text.back() != '\n')
        std::fputc('\n', stderr);
}

}  // namespace platform

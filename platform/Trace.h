#pragma once
// The debugger-output copy of messages: silent unless tracing is switched on
// with the environment variable ORDAVIS_TRACE (any non-empty value), in which
// case the text goes to standard error prefixed with "[trace] ".

#include <string_view>

namespace platform {

void DebugOutput(std::string_view text);
[[nodiscard]] bool TracingEnabled();

}  // namespace platform

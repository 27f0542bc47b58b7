#include "fixer/PrintMessage.h"

#include <cstdarg>
#include <string>

#include "platform/Trace.h"

std::string FormatMessageV(const char* format, std::va_list args)
{
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

void PrintMessage(std::FILE* stream, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string text = FormatMessageV(format, args);
    va_end(args);

    platform::DebugOutput(text);
    // Standard output is buffered (the spinner writes per header), standard
    // error is not: flush first so that both streams keep their order on a
    // shared terminal.
    if (stream != stdout)
        std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stream);
}

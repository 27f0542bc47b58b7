#include "fixer/PrintMessage.h"

#include <cstdarg>
#include <string>

#include "platform/Trace.h"
#include "utility/StringPrintf.h"

void PrintMessage(std::FILE* stream, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string text = StringPrintfV(format, args);
    va_end(args);

    platform::DebugOutput(text);
    // Standard output is buffered (the spinner writes per header), standard
    // error is not: flush first so that both streams keep their order on a
    // shared terminal.
    if (stream != stdout)
        std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stream);
}

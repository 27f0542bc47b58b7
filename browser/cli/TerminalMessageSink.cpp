#include "browser/cli/TerminalMessageSink.h"

#include "browser/cli/InterruptCancel.h"
#include "platform/ErrorCodes.h"
#include "utility/TerminalText.h"

namespace {

// A cancelled open says "Interrupted." on a terminal.
std::string TerminalWording(std::string text)
{
    const std::string aborted = platform::ErrorText(platform::kErrorOperationAborted);
    // The system text comes after the image name, which could hold anything.
    if (const std::size_t at = text.rfind(aborted); at != std::string::npos)
        text.replace(at, aborted.size(), kInterruptedText);
    return text;
}

}  // namespace

void CTerminalMessageSink::ShowMessage(EMessageIcon /*icon*/, const std::string& caption, const std::string& message)
{
    const std::string text = TerminalWording(message);
    // The progress line comes back with the next percentage.
    const std::string shown = m_line.Text();
    m_line.Clear();
    std::string shownText;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = m_name.empty() ? std::string::npos : text.find(m_name, from);
        AppendLocalForTerminal(shownText, std::string_view(text).substr(from, at - from), ELineEnds::Lf);
        if (at == std::string::npos)
            break;
        AppendLocalForTerminal(shownText, m_name);
        from = at + m_name.size();
    }
    std::fprintf(m_stream, "%s\n%s\n", LocalForTerminal(caption).c_str(), shownText.c_str());
    std::fflush(m_stream);
    m_line.Show(shown);
}

#include "browser/TerminalMessageSink.h"

void CTerminalMessageSink::ShowMessage(EMessageIcon /*icon*/, const std::string& caption, const std::string& text)
{
    // The progress line comes back with the next percentage.
    const std::string shown = m_line.Text();
    m_line.Clear();
    std::fprintf(m_stream, "%s\n%s\n", caption.c_str(), text.c_str());
    std::fflush(m_stream);
    m_line.Show(shown);
}

#include "browser/TerminalLine.h"

void CTerminalLine::Show(const std::string& text)
{
    if (!m_bEnabled || text == m_text)
        return;
    // Blanks over what a longer previous text left behind, then back to the
    // end of the new text.
    std::string line = "\r" + text;
    if (m_text.size() > text.size()) {
        const std::size_t extra = m_text.size() - text.size();
        line += std::string(extra, ' ') + std::string(extra, '\b');
    }
    std::fputs(line.c_str(), m_stream);
    std::fflush(m_stream);
    m_text = text;
}

void CTerminalLine::Clear()
{
    if (!m_bEnabled || m_text.empty())
        return;
    std::fprintf(m_stream, "\r%s\r", std::string(m_text.size(), ' ').c_str());
    std::fflush(m_stream);
    m_text.clear();
}

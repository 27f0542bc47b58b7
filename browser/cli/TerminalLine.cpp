#include "browser/cli/TerminalLine.h"

#include "utility/TerminalText.h"

void CTerminalLine::Show(const std::string& text)
{
    if (!m_bEnabled || text == m_text)
        return;
    // Blanks over what a longer previous text left behind, then back to the
    // end of the new text; the lengths are counted in characters shown.
    std::string line = "\r";
    AppendLocalForTerminal(line, text);
    const std::size_t columns = TerminalColumns(line) - 1;
    if (m_nColumns > columns) {
        const std::size_t extra = m_nColumns - columns;
        line += std::string(extra, ' ') + std::string(extra, '\b');
    }
    std::fputs(line.c_str(), m_stream);
    std::fflush(m_stream);
    m_text = text;
    m_nColumns = columns;
}

void CTerminalLine::Clear()
{
    if (!m_bEnabled || m_text.empty())
        return;
    std::fprintf(m_stream, "\r%s\r", std::string(m_nColumns, ' ').c_str());
    std::fflush(m_stream);
    m_text.clear();
    m_nColumns = 0;
}

#pragma once
// One self-overwriting status line on a terminal: each Show replaces the
// text in place; Clear erases it before other output is written.

#include <cstdio>
#include <string>

class CTerminalLine {
public:
    // Writes nothing at all unless enabled (a stream that is not a terminal
    // would collect every version of the line).
    CTerminalLine(std::FILE* stream, bool enabled) : m_stream(stream), m_bEnabled(enabled) {}
    CTerminalLine(const CTerminalLine&) = delete;
    CTerminalLine& operator=(const CTerminalLine&) = delete;

    void Show(const std::string& text);
    void Clear();

    [[nodiscard]] bool IsEnabled() const { return m_bEnabled; }
    [[nodiscard]] const std::string& Text() const { return m_text; }

private:
    std::FILE* m_stream;
    bool m_bEnabled;
    std::string m_text;  // what the line shows now; empty when cleared
    std::size_t m_nColumns = 0;  // the characters it takes on the terminal
};

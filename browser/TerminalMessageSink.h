#pragma once
// Message boxes of the headless commands: caption and text on the error
// stream, after the progress line is cleared out of the way.

#include <cstdio>

#include "browser/TerminalLine.h"
#include "tape/MessageSink.h"

class CTerminalMessageSink final : public CMessageSink {
public:
    CTerminalMessageSink(std::FILE* stream, CTerminalLine& line) : m_stream(stream), m_line(line) {}

    void ShowMessage(EMessageIcon icon, const std::string& caption, const std::string& text) override;

private:
    std::FILE* m_stream;
    CTerminalLine& m_line;
};

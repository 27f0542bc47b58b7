#pragma once
// Message boxes of the headless commands: caption and text on the error
// stream, after the progress line is cleared out of the way, as UTF-8 with
// control characters shown. The text's own line ends stay; a name given here
// (the image's) is shown whole wherever it appears, its line ends included.

#include <cstdio>
#include <string>

#include "browser/cli/TerminalLine.h"
#include "tape/doc/MessageSink.h"

class CTerminalMessageSink final : public CMessageSink {
public:
    CTerminalMessageSink(std::FILE* stream, CTerminalLine& line, std::string name = {})
        : m_stream(stream), m_line(line), m_name(std::move(name))
    {
    }

    void ShowMessage(EMessageIcon icon, const std::string& caption, const std::string& text) override;

private:
    std::FILE* m_stream;
    CTerminalLine& m_line;
    std::string m_name;
};

#pragma once
// Text for a terminal. The programs' own text is Windows-1252 (the ANSI page)
// and may carry bytes from tape labels and file names; a terminal reads
// UTF-8 and obeys control characters. Written through here, text is UTF-8
// and every control character is a visible stand-in, so that no label or
// file name can move the cursor, retitle the window or forge a line.
//
// Stand-ins are caret notation, as `cat -v` writes it: the C0 controls as
// "^@" to "^_" (ESC is "^[", BEL "^G", CR "^M", LF "^J", TAB "^I"), DEL as
// "^?", and the C1 controls U+0080 to U+009F as "M-^@" to "M-^_". In
// Windows-1252 the C1 controls are the five bytes the page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D); 0x9B is the character U+203A there.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Which control characters are the text's own line ends and stay as such.
enum class ELineEnds {
    None,  // none: every control character is shown
    Lf,    // "\n"
    CrLf   // "\r\n", written as "\n"; a CR or LF on its own is shown
};

// Windows-1252 text (a tape label) as UTF-8 with stand-ins.
void AppendAnsiForTerminal(std::string& out, std::string_view ansi, ELineEnds lineEnds = ELineEnds::None);
[[nodiscard]] std::string AnsiForTerminal(std::string_view ansi, ELineEnds lineEnds = ELineEnds::None);

// Text in the system's own encoding: well-formed UTF-8 kept (file names,
// the locale's digit group separators), any other byte read as
// Windows-1252; with stand-ins.
void AppendLocalForTerminal(std::string& out, std::string_view text, ELineEnds lineEnds = ELineEnds::None);
[[nodiscard]] std::string LocalForTerminal(std::string_view text, ELineEnds lineEnds = ELineEnds::None);
// The same, written to a stream a piece at a time: a report can be hundreds
// of megabytes.
void WriteLocalForTerminal(std::FILE* stream, std::string_view text, ELineEnds lineEnds);

// The number of characters in UTF-8 text: the columns it takes on a terminal
// when none is wide.
[[nodiscard]] std::size_t TerminalColumns(std::string_view utf8);

// Where a report goes. For the window it keeps the bytes it was given; for a
// terminal the text that comes from outside the program (labels, the image's
// name) is set in already shown, so that a line end inside a label stays
// apart from the report's own.
enum class EReportTarget { Window, Terminal };
[[nodiscard]] std::string ReportLabelText(std::string_view label, EReportTarget target);
[[nodiscard]] std::string ReportNameText(std::string_view name, EReportTarget target);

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
#include <string>
#include <string_view>

// Which control characters are the text's own line ends and stay as such.
enum class ELineEnds {
    None,  // none: every control character is shown
    Lf,    // "\n"
    CrLf   // "\r\n", written as "\n"; a CR or LF on its own is shown
};

// Appends Windows-1252 text as UTF-8 with stand-ins.
void AppendAnsiForTerminal(std::string& out, std::string_view ansi, ELineEnds lineEnds = ELineEnds::None);
[[nodiscard]] std::string AnsiForTerminal(std::string_view ansi, ELineEnds lineEnds = ELineEnds::None);

// A file name as the system holds it: well-formed UTF-8 kept (the system's
// names are UTF-8), any other byte read as Windows-1252; no line ends.
[[nodiscard]] std::string FileNameForTerminal(std::string_view name);

// Windows-1252 text still in Windows-1252, with its control characters as
// the same stand-ins: for text from outside the program (labels, names) that
// is set into a report whose own line ends must stay recognisable.
[[nodiscard]] std::string ShowControlCharacters(std::string_view ansi);

// The number of characters in UTF-8 text: the columns it takes on a terminal
// when none is wide.
[[nodiscard]] std::size_t TerminalColumns(std::string_view utf8);

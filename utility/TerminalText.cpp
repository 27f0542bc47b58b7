#include "utility/TerminalText.h"

#include <array>
#include <cstdint>

#include "utility/CodePage.h"

namespace {

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

void AppendStandIn(std::string& out, char32_t c)
{
    if (c == 0x7F) {
        out += "^?";
        return;
    }
    if (c >= 0x80) {
        out += "M-";
        c -= 0x80;
    }
    out += '^';
    out += static_cast<char>(c + 0x40);
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// What each Windows-1252 byte becomes on the terminal, made once.
struct CAnsiTable {
    std::array<std::string, 256> text;
    CAnsiTable()
    {
        const std::array<char16_t, 256>& page = CodePageTable(kCodePage1252);
        for (std::size_t b = 0; b < 256; ++b) {
            if (IsControl(page[b]))
                AppendStandIn(text[b], page[b]);
            else
                AppendUtf8(text[b], page[b]);
        }
    }
};

const CAnsiTable& AnsiTable()
{
    static const CAnsiTable table;
    return table;
}

bool IsPlainAscii(unsigned char b) { return b >= 0x20 && b < 0x7F; }

// The length of a well-formed UTF-8 sequence at the start of text (2 to 4
// bytes, no overlong form, no surrogate, at most U+10FFFF), else 0; its code
// point in *c.
std::size_t Utf8Sequence(std::string_view text, char32_t* c)
{
    const auto b0 = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        value = b0 & 0x1F;
        least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        value = b0 & 0x0F;
        least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        value = b0 & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (b & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *c = value;
    return length;
}

}  // namespace

void AppendAnsiForTerminal(std::string& out, std::string_view ansi, ELineEnds lineEnds)
{
    const CAnsiTable& table = AnsiTable();
    std::size_t i = 0;
    while (i < ansi.size()) {
        // Runs of plain characters, most of any report, go in one piece.
        std::size_t run = i;
        while (run < ansi.size() && IsPlainAscii(static_cast<unsigned char>(ansi[run])))
            ++run;
        out.append(ansi.data() + i, run - i);
        i = run;
        if (i == ansi.size())
            break;
        const char c = ansi[i];
        if (c == '\n' && lineEnds == ELineEnds::Lf) {
            out += '\n';
            ++i;
        } else if (c == '\r' && lineEnds == ELineEnds::CrLf && i + 1 < ansi.size() && ansi[i + 1] == '\n') {
            out += '\n';
            i += 2;
        } else {
            out += table.text[static_cast<unsigned char>(c)];
            ++i;
        }
    }
}

std::string AnsiForTerminal(std::string_view ansi, ELineEnds lineEnds)
{
    std::string out;
    out.reserve(ansi.size());
    AppendAnsiForTerminal(out, ansi, lineEnds);
    return out;
}

std::string FileNameForTerminal(std::string_view name)
{
    const CAnsiTable& table = AnsiTable();
    std::string out;
    out.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        char32_t c = 0;
        const std::size_t length = static_cast<unsigned char>(name[i]) >= 0x80 ? Utf8Sequence(name.substr(i), &c) : 0;
        if (length == 0) {
            out += table.text[static_cast<unsigned char>(name[i])];
            ++i;
        } else if (IsControl(c)) {
            AppendStandIn(out, c);
            i += length;
        } else {
            out.append(name.data() + i, length);
            i += length;
        }
    }
    return out;
}

std::string ShowControlCharacters(std::string_view ansi)
{
    const std::array<char16_t, 256>& page = CodePageTable(kCodePage1252);
    std::string out;
    out.reserve(ansi.size());
    for (const char c : ansi) {
        const char16_t u = page[static_cast<unsigned char>(c)];
        if (IsControl(u))
            AppendStandIn(out, u);
        else
            out += c;
    }
    return out;
}

std::size_t TerminalColumns(std::string_view utf8)
{
    std::size_t columns = 0;
    for (const char c : utf8)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return columns;
}

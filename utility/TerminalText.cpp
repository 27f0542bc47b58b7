#include "utility/TerminalText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "utility/AnsiToUtf8.h"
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

// The end of the run of plain characters from `from`, eight bytes at a time
// while no byte of them can be anything else: a report of hundreds of
// megabytes is almost all such runs.
std::size_t PlainRunEnd(std::string_view text, std::size_t from)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    std::size_t at = from;
    while (at + 8 <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        // A byte below 0x20, or one whose value or value + 1 has its high bit (0x7F and up).
        const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHighs;
        const std::uint64_t above = (word | (word + kOnes)) & kHighs;
        if ((below | above) != 0)
            break;
        at += 8;
    }
    while (at < text.size() && IsPlainAscii(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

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

// The one conversion loop; utf8First reads well-formed UTF-8 as such before
// falling back to Windows-1252.
void Append(std::string& out, std::string_view text, ELineEnds lineEnds, bool utf8First)
{
    const CAnsiTable& table = AnsiTable();
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of plain characters, most of any report, go in one piece.
        const std::size_t run = PlainRunEnd(text, i);
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size())
            break;
        const char c = text[i];
        char32_t code = 0;
        std::size_t length = 0;
        if (c == '\n' && lineEnds == ELineEnds::Lf) {
            out += '\n';
            ++i;
        } else if (c == '\r' && lineEnds == ELineEnds::CrLf && i + 1 < text.size() && text[i + 1] == '\n') {
            out += '\n';
            i += 2;
        } else if (utf8First && static_cast<unsigned char>(c) >= 0x80 &&
                   (length = Utf8Sequence(text.substr(i), &code)) != 0) {
            if (IsControl(code))
                AppendStandIn(out, code);
            else
                out.append(text.data() + i, length);
            i += length;
        } else {
            out += table.text[static_cast<unsigned char>(c)];
            ++i;
        }
    }
}

}  // namespace

void AppendAnsiForTerminal(std::string& out, std::string_view ansi, ELineEnds lineEnds)
{
    Append(out, ansi, lineEnds, false);
}

std::string AnsiForTerminal(std::string_view ansi, ELineEnds lineEnds)
{
    std::string out;
    out.reserve(ansi.size());
    Append(out, ansi, lineEnds, false);
    return out;
}

void AppendLocalForTerminal(std::string& out, std::string_view text, ELineEnds lineEnds)
{
    Append(out, text, lineEnds, true);
}

std::string LocalForTerminal(std::string_view text, ELineEnds lineEnds)
{
    std::string out;
    out.reserve(text.size());
    Append(out, text, lineEnds, true);
    return out;
}

void WriteLocalForTerminal(std::FILE* stream, std::string_view text, ELineEnds lineEnds)
{
    constexpr std::size_t kPiece = 1 << 20;
    std::string out;
    while (!text.empty()) {
        std::size_t take = std::min(kPiece, text.size());
        // A piece never ends inside a line end or a UTF-8 sequence.
        while (take < text.size() && (text[take - 1] == '\r' || (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80))
            ++take;
        out.clear();
        Append(out, text.substr(0, take), lineEnds, true);
        std::fwrite(out.data(), 1, out.size(), stream);
        text.remove_prefix(take);
    }
}

std::size_t TerminalColumns(std::string_view utf8)
{
    std::size_t columns = 0;
    for (const char c : utf8)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return columns;
}

std::string ReportLabelText(std::string_view label, EReportTarget target)
{
    return target == EReportTarget::Window ? std::string(label) : AnsiForTerminal(label);
}

std::string ReportNameText(std::string_view name, EReportTarget target)
{
    return target == EReportTarget::Window ? std::string(name) : LocalForTerminal(name);
}

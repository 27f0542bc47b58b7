/*
 * Tests the functions that turn text into UTF-8 for a terminal, with control characters written in
 * caret form such as ^[ and ^?, and C1 controls as M-^ forms. AnsiForTerminal reads each byte as a
 * Windows-1252 character. LocalForTerminal keeps valid UTF-8 and falls back to that byte reading
 * where the text is not valid. The ELineEnds argument decides which line ends become a plain line
 * feed and which are shown. The report helpers convert only for terminal output,
 * WriteLocalForTerminal writes the converted text to a FILE, and TerminalColumns counts
 * characters.
 */
#include "utility/TerminalText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

struct TerminalCase {
    const char* name;
    std::string in;
    ELineEnds lineEnds;
    std::string out;
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class AnsiForTerminalTable : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(AnsiForTerminalTable, GivesUtf8WithStandIns)
{
    // None shows every CR and LF; Lf passes a lone LF and shows CR; CrLf turns only a CR directly
    // before an LF into a line feed, so "a\r\r\n" keeps its first CR as ^M.
    EXPECT_EQ(AnsiForTerminal(GetParam().in, GetParam().lineEnds), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiForTerminalTable,
    ::testing::Values(
        TerminalCase{"PlainAscii", "VOL1 V00001  HDR1 A.B ~{}", ELineEnds::None, "VOL1 V00001  HDR1 A.B ~{}"},
        TerminalCase{"Escape", "a\x1b[2Jb", ELineEnds::None, "a^[[2Jb"},
        TerminalCase{"OscTitle", "\x1b]0;owned\x07", ELineEnds::None, "^[]0;owned^G"},
        TerminalCase{"NulAndUnitSeparator", std::string("\0\x1f", 2), ELineEnds::None, "^@^_"},
        TerminalCase{"Delete", "x\x7fy", ELineEnds::None, "x^?y"},
        TerminalCase{"TabIsShown", "a\tb", ELineEnds::None, "a^Ib"},
        // 0x9B is a character in Windows-1252; the undefined bytes are C1 controls.
        TerminalCase{"SingleAngleQuote", "\x9b", ELineEnds::None, "\xe2\x80\xba"},
        TerminalCase{"UndefinedBytesAreC1", "\x81\x8d\x8f\x90\x9d", ELineEnds::None, "M-^AM-^MM-^OM-^PM-^]"},
        TerminalCase{"EuroAndLatin1", "\x80 \xe9 \xff \xa0", ELineEnds::None, "\xe2\x82\xac \xc3\xa9 \xc3\xbf \xc2\xa0"},
        TerminalCase{"LineEndsNoneShowsBoth", "a\r\nb", ELineEnds::None, "a^M^Jb"},
        TerminalCase{"LfKept", "a\nb\r", ELineEnds::Lf, "a\nb^M"},
        TerminalCase{"CrLfBecomesLf", "a\r\nb\r\n", ELineEnds::CrLf, "a\nb\n"},
        TerminalCase{"LoneCrAndLfShownUnderCrLf", "a\rb\nc\r", ELineEnds::CrLf, "a^Mb^Jc^M"},
        TerminalCase{"CrCrLf", "a\r\r\n", ELineEnds::CrLf, "a^M\n"}),
    [](const ::testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

class LocalForTerminalTable : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(LocalForTerminalTable, KeepsUtf8AndShowsControls)
{
    // Valid UTF-8 passes unchanged unless it encodes a control. Bad or cut-off sequences are read
    // byte by byte, as AnsiForTerminal reads them.
    EXPECT_EQ(LocalForTerminal(GetParam().in, GetParam().lineEnds), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalForTerminalTable,
    ::testing::Values(TerminalCase{"Plain", "/tapes/vol 1.aws", ELineEnds::None, "/tapes/vol 1.aws"},
                      TerminalCase{"Utf8Kept", "caf\xc3\xa9-\xe2\x82\xac-\xf0\x9f\x93\xbc", ELineEnds::None,
                                   "caf\xc3\xa9-\xe2\x82\xac-\xf0\x9f\x93\xbc"},
                      TerminalCase{"ControlsShown", "a\x1b]2;x\x07\r\n.aws", ELineEnds::None, "a^[]2;x^G^M^J.aws"},
                      // U+009B (CSI) written in UTF-8 is still a control.
                      TerminalCase{"Utf8C1Shown", "a\xc2\x9b" "2J", ELineEnds::None, "aM-^[2J"},
                      TerminalCase{"LoneC1ByteReadAs1252", "a\x9b", ELineEnds::None, "a\xe2\x80\xba"},
                      TerminalCase{"BadUtf8ReadAs1252", "\xc3(\xe9\xed\xa0\x80", ELineEnds::None,
                                   "\xc3\x83(\xc3\xa9\xc3\xad\xc2\xa0\xe2\x82\xac"},
                      TerminalCase{"CutSequenceAtEnd", "x\xe2\x82", ELineEnds::None, "x\xc3\xa2\xe2\x80\x9a"},
                      // A report: UTF-8 group separators of the locale, its own line ends.
                      TerminalCase{"ReportLines", "Size: 1\xe2\x80\xaf" "024\r\n\r\nend\r", ELineEnds::CrLf,
                                   "Size: 1\xe2\x80\xaf" "024\n\nend^M"}),
    [](const ::testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

TEST(ReportText, FieldsAreShownOnlyForTheTerminal)
{
    const std::string label = "HDR1\x1b[31m\r\n\xe9";
    // Window output returns the bytes as given. Terminal output reads the label as AnsiForTerminal
    // does and the name as LocalForTerminal does, with every line end shown.
    EXPECT_EQ(ReportLabelText(label, EReportTarget::Window), label);
    EXPECT_EQ(ReportLabelText(label, EReportTarget::Terminal), "HDR1^[[31m^M^J\xc3\xa9");
    const std::string name = "/t/caf\xc3\xa9\n.aws";
    EXPECT_EQ(ReportNameText(name, EReportTarget::Window), name);
    EXPECT_EQ(ReportNameText(name, EReportTarget::Terminal), "/t/caf\xc3\xa9^J.aws");
}

TEST(WriteLocalForTerminal, PiecesKeepLineEndsAndCharactersWhole)
{
    // Line ends and two-byte characters across every place where a piece of
    // 1 MiB could end.
    std::string text;
    std::string expected;
    // The repeating unit is seven bytes, which 1 MiB is not a multiple of, so piece boundaries
    // fall at different offsets within it, including inside a CR LF pair and inside the two-byte
    // character.
    while (text.size() < (3u << 20)) {
        text += "ab\r\n\xc3\xa9\x1b";
        expected += "ab\n\xc3\xa9^[";
    }
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    WriteLocalForTerminal(file, text, ELineEnds::CrLf);
    // One byte longer than expected, so any extra output makes a longer read and fails the
    // comparison.
    std::string written(expected.size() + 1, '\0');
    std::rewind(file);
    written.resize(std::fread(written.data(), 1, written.size(), file));
    std::fclose(file);
    // EXPECT_TRUE on == keeps gtest from printing two multi-megabyte strings on failure.
    EXPECT_TRUE(written == expected);
}

TEST(TerminalColumns, CountsCharactersNotBytes)
{
    EXPECT_EQ(TerminalColumns(""), 0u);
    EXPECT_EQ(TerminalColumns("abc"), 3u);
    // Each multi-byte sequence counts once, so nine bytes make six columns.
    EXPECT_EQ(TerminalColumns("caf\xc3\xa9 \xe2\x82\xac"), 6u);
}

}  // namespace

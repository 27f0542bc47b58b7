/*
 * Checks FormatLastError's message for numeric error codes. Fixed codes give the texts in the
 * table; an errno value that platform::MapErrno maps gives the same text as its fixed code, and an
 * unmapped errno gets strerror's text.
 */
#include "utility/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/ErrorCodes.h"

namespace {

struct ErrorTextCase {
    std::uint32_t code;
    const char* text;
};

void PrintTo(const ErrorTextCase& c, std::ostream* os) { *os << "code " << c.code; }

class FormatLastErrorTable : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(FormatLastErrorTable, GivesTheSystemText)
{
    EXPECT_EQ(FormatLastError(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FormatLastErrorTable,
    ::testing::Values(
        ErrorTextCase{2, "The system cannot find the file specified."},
        ErrorTextCase{5, "Access is denied."},
        ErrorTextCase{13, "The data is invalid."},
        ErrorTextCase{32, "The process cannot access the file because it is being used by another process."},
        ErrorTextCase{995,
                      "The I/O operation has been aborted because of either a thread exit or an application request."}));

TEST(FormatLastError, UnmappedErrnoKeepsStrerrorsText)
{
    // An errno without a mapping comes back above kErrnoBase, and its message is strerror's text.
    const auto code = platform::MapErrno(EXDEV);
    EXPECT_GT(code, platform::kErrnoBase);
    EXPECT_EQ(FormatLastError(code), std::strerror(EXDEV));
}

TEST(FormatLastError, MappedErrnoGivesTheSharedText)
{
    // Only the texts are compared, so the mapped ENOENT and EACCES need only share the messages of
    // codes 2 and 5.
    EXPECT_EQ(FormatLastError(platform::MapErrno(ENOENT)), FormatLastError(2));
    EXPECT_EQ(FormatLastError(platform::MapErrno(EACCES)), FormatLastError(5));
}

}  // namespace

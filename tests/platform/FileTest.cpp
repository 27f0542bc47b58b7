/*
 * Tests platform::File on a scratch file holding the 20 bytes 0-9 then A-J. The tests cover an
 * exclusive open that a second holder cannot share, the lock going with a moved File, the error
 * code for each kind of path that cannot be opened, and seeking in all three modes. Reads at and
 * past the end, positional reads, truncation and writes follow. Failures are read back through
 * platform::GetLastError, and a failed open leaves the object closed.
 */
#include "platform/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>

#include "platform/ErrorCodes.h"
#include "tests/common/TempDir.h"

namespace {

using platform::Access;
using platform::File;
using platform::SeekMethod;

// Every test starts from a fresh tape.aws, so offsets map straight to characters: offset 10 is A
// and offset 16 is G.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override { dir.Write("tape.aws", "0123456789ABCDEFGHIJ"); }

    [[nodiscard]] std::string Path() const { return dir / "tape.aws"; }

    TempDir dir;
};

// The second open fails while the first is held, even with a different access, and succeeds once
// the first closes.
TEST_F(FileTest, SecondHolderGetsSharingViolation)
{
    File first;
    ASSERT_TRUE(first.OpenExclusive(Path(), Access::Read));
    File second;
    EXPECT_FALSE(second.OpenExclusive(Path(), Access::ReadWrite));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorSharingViolation);
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    EXPECT_TRUE(second.OpenExclusive(Path(), Access::ReadWrite));
}

// The move hands the open file and its lock to the new object. The source reports closed, and a
// third open is still refused.
TEST_F(FileTest, MovedFileKeepsTheLock)
{
    File first;
    ASSERT_TRUE(first.OpenExclusive(Path(), Access::Read));
    File moved(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    File other;
    EXPECT_FALSE(other.OpenExclusive(Path(), Access::Read));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorSharingViolation);
}

// One failing open: the path inside the scratch directory, the access asked for, and the error
// code expected.
struct OpenFailureCase {
    const char* name;
    Access access;
    platform::ErrorCode expected;
};

void PrintTo(const OpenFailureCase& c, std::ostream* os)
{
    *os << c.name << (c.access == Access::ReadWrite ? " read-write" : " read");
}

class FileOpenFailure : public FileTest, public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(FileOpenFailure, GivesTheSystemsCode)
{
    std::filesystem::create_directory(dir / "subdir");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    File file;
    // The code is cleared first, so the check shows that this open set it.
    platform::SetLastError(0);
    EXPECT_FALSE(file.OpenExclusive(dir / GetParam().name, GetParam().access));
    EXPECT_EQ(platform::GetLastError(), GetParam().expected);
    EXPECT_FALSE(file.IsOpen());
}

// A missing file and a missing directory on the path give the same code. A path that goes through
// a regular file gives another. A directory, with either access, and a FIFO give a third.
INSTANTIATE_TEST_SUITE_P(Cases, FileOpenFailure,
                         ::testing::Values(OpenFailureCase{"missing.aws", Access::Read, 2},
                                           OpenFailureCase{"missing/tape.aws", Access::Read, 2},
                                           OpenFailureCase{"tape.aws/x", Access::Read, 3},
                                           OpenFailureCase{"subdir", Access::Read, 5},
                                           OpenFailureCase{"subdir", Access::ReadWrite, 5},
                                           // A FIFO is refused at once rather than waited on.
                                           OpenFailureCase{"pipe", Access::Read, 5}));

// The test expects write access to be refused by the file's mode bits even when the process runs
// as root, while a read-only open still succeeds.
TEST_F(FileTest, ReadOnlyFileRefusesWriteAccessEvenToRoot)
{
    ASSERT_EQ(::chmod(Path().c_str(), 0444), 0);
    File file;
    EXPECT_FALSE(file.OpenExclusive(Path(), Access::ReadWrite));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied);
    EXPECT_TRUE(file.OpenExclusive(Path(), Access::Read));
}

// A seek past the end succeeds and returns the new position. A read there succeeds with zero
// bytes, overwriting the 99 in got, and the size stays 20.
TEST_F(FileTest, SeekBeyondEndThenReadGivesNothing)
{
    File file;
    ASSERT_TRUE(file.OpenExclusive(Path(), Access::Read));
    EXPECT_EQ(file.Seek(100, SeekMethod::Begin), 100);
    char buffer[8] = {};
    std::size_t got = 99;
    EXPECT_TRUE(file.Read(buffer, sizeof buffer, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(file.Size(), 20);
}

// From the end at 20, back 5 is 15 and then 3 from the start, but 3 - 4 would be -1. That seek
// returns -1 and sets the negative-seek code.
TEST_F(FileTest, SeekMethodsAndNegativeSeek)
{
    File file;
    ASSERT_TRUE(file.OpenExclusive(Path(), Access::Read));
    EXPECT_EQ(file.Seek(0, SeekMethod::End), 20);
    EXPECT_EQ(file.Seek(-5, SeekMethod::Current), 15);
    EXPECT_EQ(file.Seek(3, SeekMethod::Begin), 3);
    EXPECT_EQ(file.Seek(-4, SeekMethod::Current), -1);
    EXPECT_EQ(platform::GetLastError(), platform::kErrorNegativeSeek);
    // A failed seek leaves the position where it was.
    char c = 0;
    std::size_t got = 0;
    ASSERT_TRUE(file.Read(&c, 1, &got));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(c, '3');
}

// Only 4 bytes remain after offset 16, so the 10-byte read succeeds with a short count and gives
// GHIJ.
TEST_F(FileTest, ReadStopsAtEndOfFile)
{
    File file;
    ASSERT_TRUE(file.OpenExclusive(Path(), Access::Read));
    ASSERT_EQ(file.Seek(16, SeekMethod::Begin), 16);
    char buffer[10] = {};
    std::size_t got = 0;
    ASSERT_TRUE(file.Read(buffer, sizeof buffer, &got));
    EXPECT_EQ(std::string(buffer, got), "GHIJ");
}

// ReadAt reads from an absolute offset without moving the position: 10 gives ABCD, 18 gives the
// last two bytes and 50 gives none. The plain Read afterwards still starts at 2.
TEST_F(FileTest, ReadAtLeavesThePositionAlone)
{
    File file;
    ASSERT_TRUE(file.OpenExclusive(Path(), Access::Read));
    ASSERT_EQ(file.Seek(2, SeekMethod::Begin), 2);
    char buffer[6] = {};
    std::size_t got = 0;
    ASSERT_TRUE(file.ReadAt(10, buffer, 4, &got));
    EXPECT_EQ(std::string(buffer, got), "ABCD");
    ASSERT_TRUE(file.ReadAt(18, buffer, 6, &got));
    EXPECT_EQ(std::string(buffer, got), "IJ");
    ASSERT_TRUE(file.ReadAt(50, buffer, 6, &got));
    EXPECT_EQ(got, 0u);
    ASSERT_TRUE(file.Read(buffer, 2, &got));
    EXPECT_EQ(std::string(buffer, got), "23");
}

// The file is cut at the current position. After the File has closed, the size on disk is checked
// as well.
TEST_F(FileTest, SetEndOfFileCutsAtThePosition)
{
    {
        File file;
        ASSERT_TRUE(file.OpenExclusive(Path(), Access::ReadWrite));
        ASSERT_EQ(file.Seek(7, SeekMethod::Begin), 7);
        ASSERT_TRUE(file.SetEndOfFile());
        EXPECT_EQ(file.Size(), 7);
        EXPECT_EQ(file.Seek(0, SeekMethod::End), 7);
    }
    EXPECT_EQ(std::filesystem::file_size(Path()), 7u);
}

// Writing 3 bytes at 18 overwrites IJ and adds one byte, so the size is 21. Reading 4 bytes from
// 17 shows H followed by the new bytes.
TEST_F(FileTest, WriteThenReadBack)
{
    File file;
    ASSERT_TRUE(file.OpenExclusive(Path(), Access::ReadWrite));
    ASSERT_EQ(file.Seek(18, SeekMethod::Begin), 18);
    std::size_t written = 0;
    ASSERT_TRUE(file.Write("xyz", 3, &written));
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(file.Size(), 21);
    char buffer[4] = {};
    std::size_t got = 0;
    ASSERT_TRUE(file.ReadAt(17, buffer, 4, &got));
    EXPECT_EQ(std::string(buffer, got), "Hxyz");
}

}  // namespace

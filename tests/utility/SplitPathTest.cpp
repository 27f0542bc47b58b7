/*
 * Checks CSplitPath and two helper functions on slash-separated paths. The directory keeps its
 * trailing slash. The extension starts at the last dot of the final part and keeps the dot. A name
 * that begins with its only dot has no extension, and the drive is empty in every case.
 */
#include "utility/SplitPath.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* path;
    const char* dir;
    const char* fname;
    const char* ext;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class SplitPathTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTable, SplitsIntoDirectoryNameAndExtension)
{
    const auto& c = GetParam();
    CSplitPath split(c.path);
    EXPECT_EQ(split.GetDrive(), "");
    EXPECT_EQ(split.GetDir(), c.dir);
    EXPECT_EQ(split.GetFName(), c.fname);
    EXPECT_EQ(split.GetExt(), c.ext);
    // The helpers must agree with the class on every case: GetFullPathOnly gives the directory,
    // and GetFileNameAndExt gives name and extension joined.
    EXPECT_EQ(GetFullPathOnly(c.path), c.dir);
    EXPECT_EQ(GetFileNameAndExt(c.path), std::string(c.fname) + c.ext);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitPathTable,
    ::testing::Values(SplitCase{"/home/op/tapes/vol001.aws", "/home/op/tapes/", "vol001", ".aws"},
                      SplitCase{"vol001.het", "", "vol001", ".het"},
                      SplitCase{"/tapes/archive.2024.fkt", "/tapes/", "archive.2024", ".fkt"},
                      SplitCase{"/tapes/noext", "/tapes/", "noext", ""},
                      SplitCase{"/tapes/.hidden", "/tapes/", ".hidden", ""},
                      SplitCase{"/tapes/dir.d/file", "/tapes/dir.d/", "file", ""},
                      SplitCase{"/tapes/", "/tapes/", "", ""},
                      SplitCase{"/", "/", "", ""},
                      SplitCase{"", "", "", ""},
                      SplitCase{"name.", "", "name", "."}));

}  // namespace

/*
 * Checks SetFilePointer64 on a 10-byte temporary file. The third argument picks the origin (0
 * start, 1 current, 2 end), and the result is the new absolute position. A target before byte 0
 * fails with -1 and leaves kErrorNegativeSeek as the last error.
 */
#include "utility/FilePointer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/ErrorCodes.h"

namespace {

TEST(SetFilePointer64, MovesFromStartCurrentAndEnd)
{
    char path[] = "/tmp/ordavis-fp-XXXXXX";
    // mkstemp replaces the XXXXXX with a unique name and creates the file.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "0123456789", 10), 10);
    ::close(fd);

    {
        platform::File file;
        ASSERT_TRUE(file.OpenExclusive(path, platform::Access::Read));
        EXPECT_EQ(SetFilePointer64(file, 0, 2), 10);  // the file size
        EXPECT_EQ(SetFilePointer64(file, 4, 0), 4);
        // From position 4, moving by 3 gives 7; then -2 from the end of 10 gives 8.
        EXPECT_EQ(SetFilePointer64(file, 3, 1), 7);
        EXPECT_EQ(SetFilePointer64(file, -2, 2), 8);
        EXPECT_EQ(SetFilePointer64(file, 1000, 0), 1000);  // beyond the end is allowed
        char c = 0;
        std::size_t got = 1;
        // A read past the end succeeds but reports 0 bytes.
        EXPECT_TRUE(file.Read(&c, 1, &got));
        EXPECT_EQ(got, 0u);
        // -1 from the start lies before byte 0.
        EXPECT_EQ(SetFilePointer64(file, -1, 0), -1);
        EXPECT_EQ(platform::GetLastError(), platform::kErrorNegativeSeek);
    }
    ::unlink(path);
}

}  // namespace

// Files shorter than 12 bytes are judged only by the bytes they have: one too
// short to hold a whole header of its format is not a tape image and is never
// changed.

#include <gtest/gtest.h>

#include "tests/fixer/FixerProcess.h"
#include "tests/fixer/ScratchDir.h"

namespace fixertest {
namespace {

struct ShortFile {
    std::string name;
    Bytes bytes;
    std::string prefix;  // of the /v listing line
    Bytes left;          // what the file holds afterwards
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ShortFile& c, std::ostream* os) { *os << c.name; }

const Bytes kTapeMark = {0x00, 0x00, 0x00, 0x00, 0x40, 0x00};

std::vector<ShortFile> Cases()
{
    std::vector<ShortFile> cases;
    for (std::size_t n = 0; n <= 5; ++n) {
        // The tapemark's first n bytes, and as many '0' characters.
        const Bytes aws(kTapeMark.begin(), kTapeMark.begin() + static_cast<std::ptrdiff_t>(n));
        cases.push_back({"AwsTapeMarkCutTo" + std::to_string(n), aws, ".. ", aws});
    }
    for (std::size_t n = 4; n <= 11; ++n) {
        const Bytes zeros(n, '0');
        cases.push_back({"ZeroCharacters" + std::to_string(n), zeros, ".. ", zeros});
    }
    cases.push_back({"LoneAwsTapeMark", kTapeMark, "OK ", kTapeMark});
    for (std::size_t stray = 1; stray <= 5; ++stray)
        cases.push_back({"AwsTapeMarkAndStray" + std::to_string(stray), Concat(kTapeMark, Bytes(stray, 0x00)), "!! ",
                         kTapeMark});
    // A block header that announces more data than there is: broken, and
    // with no complete block before it, cut back to a lone tapemark.
    cases.push_back({"BlockHeaderWithoutData", Bytes{0x50, 0x00, 0x00, 0x00, 0xA0, 0x00}, "!! ", kTapeMark});
    cases.push_back({"BlockThenBlockCutInItsData", Concat(Bytes{0x02, 0x00, 0x00, 0x00, 0xA0, 0x00, 'O', 'K'},
                                                          Bytes{0x05, 0x00, 0x02, 0x00, 0xA0, 0x00, 'H', 'E'}),
                     "!! ", Bytes{0x02, 0x00, 0x00, 0x00, 0xA0, 0x00, 'O', 'K'}});
    const Bytes fiveByteBlock = {0x05, 0x00, 0x00, 0x00, 0xA0, 0x00, 'H', 'E', 'L', 'L', 'O'};
    cases.push_back({"ElevenByteWholeBlock", fiveByteBlock, "OK ", fiveByteBlock});
    const Bytes twoByteBlock = {0x02, 0x00, 0x00, 0x00, 0xA0, 0x00, 'O', 'K'};
    cases.push_back({"BlockThenCutHeader", Concat(twoByteBlock, Bytes{0x00, 0x00}), "!! ", twoByteBlock});
    cases.push_back({"ShortText", TextBytes("hi\n"), ".. ", TextBytes("hi\n")});
    return cases;
}

class FixerShortFile : public ::testing::TestWithParam<ShortFile> {};

TEST_P(FixerShortFile, JudgedOnlyByItsOwnBytes)
{
    const ShortFile& c = GetParam();
    CScratchDir dir;
    dir.Write("short.aws", c.bytes);
    const CFixerResult r = RunFixer({"/v", "short.aws"}, dir.Root());
    EXPECT_EQ(r.out, c.prefix + dir.Path("short.aws") + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, c.prefix == "!! " ? 1 : 0);
    EXPECT_EQ(dir.Read("short.aws"), c.left);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FixerShortFile, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ShortFile>& info) { return info.param.name; });

}  // namespace
}  // namespace fixertest

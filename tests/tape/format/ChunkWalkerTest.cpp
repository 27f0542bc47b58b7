// The buffered walk must see exactly what one header read and one seek per
// chunk would see, wherever chunks fall against its buffer and whatever
// becomes of the headers it reads ahead.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/File.h"
#include "platform/ScatteredReader.h"
#include "tape/format/ChunkWalker.h"

namespace {

struct Step {
    std::int64_t position;
    std::size_t got;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Step&) const = default;
};

std::uint16_t LengthOf(const std::uint8_t* hdr) { return static_cast<std::uint16_t>(hdr[0] | (hdr[1] << 8)); }

// One read(2) of the header and one lseek(2) past the data per chunk.
std::vector<Step> NaiveWalk(const std::string& path, std::size_t hdrSize)
{
    std::vector<Step> steps;
    int fd = ::open(path.c_str(), O_RDONLY);
    std::int64_t position = 0;
    for (;;) {
        std::vector<std::uint8_t> hdr(hdrSize);
        ssize_t n = ::read(fd, hdr.data(), hdrSize);
        hdr.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        steps.push_back({position, hdr.size(), hdr});
        if (hdr.size() < hdrSize)
            break;
        position = ::lseek(fd, LengthOf(hdr.data()), SEEK_CUR);
    }
    ::close(fd);
    return steps;
}

// Other test runs on this machine share the temp folder: names of this
// process's own.
std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
}

// A failed ReadHeader shows as this count of bytes, which no walk can match.
constexpr std::size_t kReadFailed = ~std::size_t{0};

// The walk through CChunkWalker; reader as for its constructor, or the ring
// opened on demand where makeWalker is not given.
std::vector<Step> WalkerWalk(const std::string& path, std::size_t hdrSize,
                             const std::function<std::unique_ptr<CChunkWalker>(platform::File&)>& makeWalker)
{
    std::vector<Step> steps;
    platform::File file;
    if (!file.OpenExclusive(path, platform::Access::Read))
        return steps;
    const std::unique_ptr<CChunkWalker> walker = makeWalker(file);
    for (;;) {
        const std::int64_t position = walker->Position();
        std::vector<std::uint8_t> hdr(hdrSize);
        std::size_t got = 0;
        if (!walker->ReadHeader(hdr.data(), &got)) {
            steps.push_back({position, kReadFailed, {}});
            break;
        }
        hdr.resize(got);
        steps.push_back({position, got, hdr});
        if (got < hdrSize)
            break;
        walker->Skip(LengthOf(hdr.data()));
    }
    return steps;
}

std::vector<Step> BufferedWalk(const std::string& path, std::size_t hdrSize)
{
    return WalkerWalk(path, hdrSize,
                      [&](platform::File& file) { return std::make_unique<CChunkWalker>(file, hdrSize); });
}

// The fast path, as the fixer walks: NextBufferedHeader first, ReadHeader
// where it gives nothing.
std::vector<Step> FastPathWalk(const std::string& path, std::size_t hdrSize)
{
    std::vector<Step> steps;
    platform::File file;
    if (!file.OpenExclusive(path, platform::Access::Read))
        return steps;
    CChunkWalker walker(file, hdrSize);
    for (;;) {
        const std::int64_t position = walker.Position();
        std::vector<std::uint8_t> hdr(hdrSize);
        std::size_t got = hdrSize;
        if (const std::uint8_t* buffered = walker.NextBufferedHeader()) {
            std::copy(buffered, buffered + hdrSize, hdr.begin());
        } else if (!walker.ReadHeader(hdr.data(), &got)) {
            steps.push_back({position, kReadFailed, {}});
            break;
        }
        hdr.resize(got);
        steps.push_back({position, got, hdr});
        if (got < hdrSize)
            break;
        walker.Skip(LengthOf(hdr.data()));
    }
    return steps;
}

// A chain of headers whose lengths mix small chunks with ones large enough to
// be skipped unread, cut at an arbitrary byte.
std::vector<std::uint8_t> MakeImage(std::mt19937& rng, std::size_t hdrSize, std::size_t chunks)
{
    std::vector<std::uint8_t> image;
    std::uniform_int_distribution<int> small(0, 300), large(CChunkWalker::kLargeChunk, 65535), pick(0, 9),
        byte(0, 255);
    std::uniform_int_distribution<int> run(1, 40);
    for (std::size_t i = 0; i < chunks; ++i) {
        const bool isLarge = pick(rng) < 2;
        const int len = isLarge ? large(rng) : small(rng);
        // Now and then a run of large chunks of one length, as a tape of one
        // block size has them, which the walker reads ahead.
        const int repeat = isLarge && pick(rng) == 0 ? run(rng) : 1;
        for (int r = 0; r < repeat; ++r) {
            image.push_back(static_cast<std::uint8_t>(len & 0xFF));
            image.push_back(static_cast<std::uint8_t>(len >> 8));
            for (std::size_t k = 2; k < hdrSize; ++k)
                image.push_back(static_cast<std::uint8_t>(byte(rng)));
            image.resize(image.size() + static_cast<std::size_t>(len), 0xEE);
        }
    }
    std::uniform_int_distribution<std::size_t> cut(0, image.size());
    image.resize(cut(rng));
    return image;
}

TEST(ChunkWalker, MatchesOneReadAndOneSeekPerChunk)
{
    std::mt19937 rng(20261216);
    const std::string path = TempPath("walker_image.bin");
    for (std::size_t hdrSize : {std::size_t{6}, std::size_t{12}}) {
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE("header size " + std::to_string(hdrSize) + ", round " + std::to_string(round));
            const auto image = MakeImage(rng, hdrSize, 200 + static_cast<std::size_t>(round) * 40);
            FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(image.data(), 1, image.size(), f);
            std::fclose(f);
            const std::vector<Step> naive = NaiveWalk(path, hdrSize);
            ASSERT_EQ(BufferedWalk(path, hdrSize), naive);
            ASSERT_EQ(FastPathWalk(path, hdrSize), naive);
        }
    }
    std::remove(path.c_str());
}

TEST(ChunkWalker, EmptyFileGivesNothing)
{
    const std::string path = TempPath("walker_empty.bin");
    std::fclose(std::fopen(path.c_str(), "wb"));
    platform::File file;
    ASSERT_TRUE(file.OpenExclusive(path, platform::Access::Read));
    CChunkWalker walker(file, 6);
    std::uint8_t hdr[6];
    std::size_t got = 99;
    ASSERT_TRUE(walker.ReadHeader(hdr, &got));
    EXPECT_EQ(got, 0u);
    std::remove(path.c_str());
}

// An image of the given data lengths with the data left as holes, which can
// be cut at any byte and grown back. Each header carries its chunk number, so
// a header handed out for the wrong chunk cannot pass for the right one.
class CSparseImage {
public:
    CSparseImage(std::string path, std::size_t hdrSize, const std::vector<std::uint32_t>& lengths)
        : m_path(std::move(path)), m_hdrSize(hdrSize), m_lengths(lengths)
    {
        std::int64_t at = 0;
        for (std::uint32_t len : lengths) {
            m_offsets.push_back(at);
            at += static_cast<std::int64_t>(hdrSize) + len;
        }
        m_size = at;
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    }
    ~CSparseImage()
    {
        ::close(m_fd);
        std::remove(m_path.c_str());
    }
    CSparseImage(const CSparseImage&) = delete;
    CSparseImage& operator=(const CSparseImage&) = delete;

    [[nodiscard]] const std::string& Path() const { return m_path; }
    [[nodiscard]] std::int64_t Size() const { return m_size; }

    // The offsets where a cut tells most: just before a header (the walk
    // lands beyond the end), at it, inside it and just after it.
    [[nodiscard]] std::vector<std::int64_t> InterestingCuts() const
    {
        std::vector<std::int64_t> cuts;
        for (std::int64_t h : m_offsets)
            for (std::int64_t c : {h - 1, h, h + 1, h + static_cast<std::int64_t>(m_hdrSize) - 1,
                                   h + static_cast<std::int64_t>(m_hdrSize)})
                if (c >= 0 && (cuts.empty() || c > cuts.back()))
                    cuts.push_back(c);
        cuts.push_back(m_size);
        return cuts;
    }

    // Leaves the file as the image's first cut bytes. The data are holes, so
    // cutting and growing again leaves only the headers to write.
    [[nodiscard]] bool CutAt(std::int64_t cut) const
    {
        if (::ftruncate(m_fd, cut) != 0)
            return false;
        for (std::size_t i = 0; i < m_offsets.size() && m_offsets[i] < cut; ++i) {
            const std::vector<std::uint8_t> hdr = Header(i);
            const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(
                static_cast<std::int64_t>(hdr.size()), cut - m_offsets[i]));
            if (::pwrite(m_fd, hdr.data(), n, m_offsets[i]) != static_cast<ssize_t>(n))
                return false;
        }
        return true;
    }

private:
    [[nodiscard]] std::vector<std::uint8_t> Header(std::size_t i) const
    {
        std::vector<std::uint8_t> hdr(m_hdrSize);
        hdr[0] = static_cast<std::uint8_t>(m_lengths[i] & 0xFF);
        hdr[1] = static_cast<std::uint8_t>(m_lengths[i] >> 8);
        for (std::size_t k = 2; k < m_hdrSize; ++k)
            hdr[k] = static_cast<std::uint8_t>(i * 7 + k);
        return hdr;
    }

    std::string m_path;
    std::size_t m_hdrSize;
    std::vector<std::uint32_t> m_lengths;
    std::vector<std::int64_t> m_offsets;
    std::int64_t m_size = 0;
    int m_fd = -1;
};

std::vector<std::uint32_t> Lengths(std::initializer_list<std::pair<std::size_t, std::uint32_t>> runs)
{
    std::vector<std::uint32_t> lengths;
    for (const auto& [count, len] : runs)
        lengths.insert(lengths.end(), count, len);
    return lengths;
}

struct ImageCase {
    const char* name;
    std::vector<std::uint32_t> lengths;
};

// Enough chunks of one length for batches to grow to their largest.
const std::vector<ImageCase>& ImageCases()
{
    static const std::vector<ImageCase> cases = [] {
        std::vector<ImageCase> c;
        c.push_back({"one block size", Lengths({{100, 20000}})});
        c.push_back({"size changes in the middle", Lengths({{45, 20000}, {55, 30000}})});
        c.push_back({"tapemarks between runs",
                     Lengths({{30, CChunkWalker::kLargeChunk}, {1, 0}, {40, CChunkWalker::kLargeChunk}, {2, 0},
                              {30, CChunkWalker::kLargeChunk}})});
        c.push_back({"small chunks around large ones", Lengths({{20, 80}, {60, 65535}, {20, 80}, {3, 65535}})});
        std::vector<std::uint32_t> alternating;
        for (int i = 0; i < 33; ++i)
            alternating.insert(alternating.end(), {20000, 20000, 40000});
        c.push_back({"lengths that keep changing", alternating});
        return c;
    }();
    return cases;
}

TEST(ChunkWalker, ReadingAheadMatchesOneReadAndOneSeekWhereverTheImageEnds)
{
    for (std::size_t hdrSize : {std::size_t{6}, std::size_t{12}}) {
        for (const ImageCase& c : ImageCases()) {
            CSparseImage image(TempPath("walker_ahead.bin"), hdrSize, c.lengths);
            for (std::int64_t cut : image.InterestingCuts()) {
                SCOPED_TRACE(std::string(c.name) + ", header size " + std::to_string(hdrSize) + ", cut at " +
                             std::to_string(cut));
                ASSERT_TRUE(image.CutAt(cut));
                const std::vector<Step> naive = NaiveWalk(image.Path(), hdrSize);
                ASSERT_EQ(BufferedWalk(image.Path(), hdrSize), naive);
                if (cut == image.Size()) {
                    ASSERT_EQ(FastPathWalk(image.Path(), hdrSize), naive);
                }
            }
        }
    }
}

enum class EPieceFault { None, AllButFirst, First, Short, WholeCall };

// Reads the pieces honestly, one pread each, then spoils the answer as told.
class CFaultyReader final : public platform::ScatteredReader {
public:
    explicit CFaultyReader(EPieceFault fault) : m_fault(fault) {}

    [[nodiscard]] std::size_t Capacity() const override { return CChunkWalker::kMaxAhead; }

    [[nodiscard]] bool ReadPieces(int fd, const std::int64_t* offsets, std::size_t count, std::size_t pieceSize,
                                  std::uint8_t* out, int* got) override
    {
        ++m_calls;
        if (m_fault == EPieceFault::WholeCall)
            return false;
        for (std::size_t k = 0; k < count; ++k) {
            const ssize_t n = ::pread(fd, out + k * pieceSize, pieceSize, offsets[k]);
            got[k] = n < 0 ? -1 : static_cast<int>(n);
            if ((m_fault == EPieceFault::AllButFirst && k > 0) || (m_fault == EPieceFault::First && k == 0))
                got[k] = -1;
            if (m_fault == EPieceFault::Short && got[k] > 0)
                got[k] -= 1;
        }
        return true;
    }

    [[nodiscard]] int Calls() const { return m_calls; }

private:
    EPieceFault m_fault;
    int m_calls = 0;
};

TEST(ChunkWalker, HeadersReadAheadThatFailOrComeShortAreReadAgainAlone)
{
    const struct {
        const char* name;
        EPieceFault fault;
    } faults[] = {{"none", EPieceFault::None},
                  {"every read after the first fails", EPieceFault::AllButFirst},
                  {"the first read fails", EPieceFault::First},
                  {"every read comes short", EPieceFault::Short},
                  {"the whole call fails", EPieceFault::WholeCall}};
    const std::size_t hdrSize = 6;
    for (const auto& f : faults) {
        for (const ImageCase* c : {&ImageCases()[0], &ImageCases()[1]}) {
            CSparseImage image(TempPath("walker_faults.bin"), hdrSize, c->lengths);
            for (std::int64_t cut : image.InterestingCuts()) {
                SCOPED_TRACE(std::string(f.name) + ", " + c->name + ", cut at " + std::to_string(cut));
                ASSERT_TRUE(image.CutAt(cut));
                CFaultyReader reader(f.fault);
                const std::vector<Step> walk = WalkerWalk(image.Path(), hdrSize, [&](platform::File& file) {
                    return std::make_unique<CChunkWalker>(file, hdrSize, &reader);
                });
                ASSERT_EQ(walk, NaiveWalk(image.Path(), hdrSize));
                if (cut != image.Size())
                    continue;
                if (f.fault == EPieceFault::None) {
                    // Read ahead in growing batches: a handful of calls for a
                    // hundred headers.
                    EXPECT_GT(reader.Calls(), 0);
                    EXPECT_LT(reader.Calls(), 10);
                } else if (f.fault == EPieceFault::WholeCall) {
                    EXPECT_EQ(reader.Calls(), 1);  // a reader that failed is not asked again
                }
            }
        }
    }
}

TEST(ChunkWalker, WithoutAReaderEveryHeaderIsReadAlone)
{
    CSparseImage image(TempPath("walker_alone.bin"), 12, ImageCases()[1].lengths);
    ASSERT_TRUE(image.CutAt(image.Size() - 5));
    const std::vector<Step> walk = WalkerWalk(image.Path(), 12, [](platform::File& file) {
        return std::make_unique<CChunkWalker>(file, 12, nullptr);
    });
    EXPECT_EQ(walk, NaiveWalk(image.Path(), 12));
}

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#endif

// Walks in a child process whose kernel refuses the system call nr with
// EPERM, as a sysctl or a container's seccomp profile refuses io_uring.
// Gives the child's exit code: 0 when its walk matched expected, 77 where
// no filter could be installed.
int WalkWithSystemCallRefused(long nr, const std::string& path, std::size_t hdrSize,
                              const std::vector<Step>& expected)
{
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        sock_fprog prog {static_cast<unsigned short>(filter.size()), filter.data()};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
            ::_exit(77);
        ::_exit(BufferedWalk(path, hdrSize) == expected ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ChunkWalker, AKernelThatRefusesTheRingGivesTheSameWalk)
{
    CSparseImage image(TempPath("walker_refused.bin"), 6, ImageCases()[1].lengths);
    ASSERT_TRUE(image.CutAt(image.Size() - 1));
    const std::vector<Step> naive = NaiveWalk(image.Path(), 6);
    for (long nr : {long{__NR_io_uring_setup}, long{__NR_io_uring_enter}}) {
        SCOPED_TRACE("refused system call " + std::to_string(nr));
        const int rc = WalkWithSystemCallRefused(nr, image.Path(), 6, naive);
        if (rc == 77)
            GTEST_SKIP() << "this system does not let a child filter its system calls";
        EXPECT_EQ(rc, 0);
    }
}

}  // namespace

#pragma once
// An image's bytes at any offset, for the salvage: it walks forward through
// the headers, and where the chain breaks it tries every offset after it,
// each time looking a few headers ahead. Reads go through a window of the
// file held in memory; a look far ahead reads only the few bytes it needs, so
// that trying an offset never moves the window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ErrorCodes.h"
#include "platform/File.h"
#include "platform/ScatteredReader.h"

class CImageBytes {
public:
    static constexpr std::size_t kWindow = std::size_t{4} << 20;
    // A walk that jumps further than kJump past the window (over the data of
    // a large chunk) reads only kSmallWindow bytes there: the data it jumped
    // over may never be wanted.
    static constexpr std::int64_t kJump = 16 << 10;
    static constexpr std::size_t kSmallWindow = 4 << 10;
    // Where jumps keep one length (a tape of equal blocks), the next kAhead
    // headers at that stride are read in one system call.
    static constexpr std::size_t kAhead = 64;
    // The most bytes Peek gives.
    static constexpr std::size_t kMaxPeek = 16;

    // file must stay open while this reads it; size is its size.
    CImageBytes(platform::File& file, std::int64_t size);

    [[nodiscard]] std::int64_t Size() const { return m_size; }

    // The count (at most kMaxPeek) bytes at offset, valid until the next
    // call; nullptr where they are not all in the file or a read failed
    // (Failed() says which). Peek moves the window to offset where they are
    // not in it: the walk is there now. PeekAside leaves the window where it
    // is: a look ahead from where the walk is.
    [[nodiscard]] const std::uint8_t* Peek(std::int64_t offset, std::size_t count);
    [[nodiscard]] const std::uint8_t* PeekAside(std::int64_t offset, std::size_t count);
    // Copies count bytes at offset into out; false where they are not all in
    // the file or a read failed.
    [[nodiscard]] bool Read(std::int64_t offset, std::uint8_t* out, std::size_t count);

    // A read failed: the image cannot be salvaged further. Error() is why.
    [[nodiscard]] bool Failed() const { return m_failed; }
    [[nodiscard]] platform::ErrorCode Error() const { return m_error; }

private:
    // Makes the window start at offset, size bytes long at most; false on a
    // read error.
    bool Fill(std::int64_t offset, std::size_t size);
    bool ReadExact(std::int64_t offset, std::uint8_t* out, std::size_t count);
    // Whether count bytes at offset may be peeked at: all in the file, not
    // too many, and no read failed before.
    [[nodiscard]] bool CanPeek(std::int64_t offset, std::size_t count) const;
    // The bytes at offset where the window or the read-ahead holds them.
    [[nodiscard]] const std::uint8_t* InMemory(std::int64_t offset, std::size_t count) const;
    // The bytes at offset among those read ahead, or nullptr.
    [[nodiscard]] const std::uint8_t* Ahead(std::int64_t offset, std::size_t count) const;
    // Reads kAhead pieces from offset on at the stride, where a ring serves.
    void ReadAhead(std::int64_t offset, std::int64_t stride);

    platform::File& m_file;
    std::int64_t m_size;
    std::vector<std::uint8_t> m_window;
    std::int64_t m_windowStart = 0;
    std::size_t m_windowLen = 0;
    std::uint8_t m_far[kMaxPeek] = {};
    std::int64_t m_lastJump = -1;  // where the walk last jumped to
    std::int64_t m_stride = 0;     // and how far that jump went
    std::unique_ptr<platform::ScatteredReader> m_reader;
    bool m_readerTried = false;
    std::array<std::int64_t, kAhead> m_aheadOffset {};
    std::array<int, kAhead> m_aheadGot {};
    std::array<std::uint8_t, kAhead * kMaxPeek> m_aheadBytes {};
    std::size_t m_aheadCount = 0;
    bool m_failed = false;
    platform::ErrorCode m_error = platform::kErrorSuccess;
};

#pragma once
// Reads small pieces at many offsets of one file in one system call. A walk
// over an image of large chunks needs a few bytes every 64 KiB; one pread per
// piece costs more in system-call entry than in reading.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class ScatteredReader {
public:
    ScatteredReader() = default;
    virtual ~ScatteredReader() = default;
    ScatteredReader(const ScatteredReader&) = delete;
    ScatteredReader& operator=(const ScatteredReader&) = delete;

    // The most pieces one ReadPieces call takes.
    [[nodiscard]] virtual std::size_t Capacity() const = 0;

    // Reads pieceSize bytes at each offsets[i] of the open descriptor fd into
    // out + i * pieceSize. got[i] receives the bytes read there: pieceSize,
    // fewer (end of file, or a read cut short), or -1 where that read failed.
    // False when the call as a whole failed; then got says nothing.
    [[nodiscard]] virtual bool ReadPieces(int fd, const std::int64_t* offsets, std::size_t count,
                                          std::size_t pieceSize, std::uint8_t* out, int* got) = 0;
};

// A reader on a kernel I/O ring (io_uring) for up to capacity pieces per call,
// or nullptr where the kernel has none or refuses one (sysctl, seccomp).
[[nodiscard]] std::unique_ptr<ScatteredReader> OpenRingReader(std::size_t capacity);

}  // namespace platform

#pragma once
// Reads the stretch of a file that a reader going through it in order wants
// next, on a thread of its own, while the reader works through the stretch
// before. Copying a file's bytes out of the page cache costs as much as
// walking the headers in them; with the copy on another core the walk of a
// tape of small blocks takes little more than the walk itself.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/File.h"

namespace platform {

class BackgroundReader {
public:
    // Reads of size bytes from file, which must outlive this object.
    BackgroundReader(File& file, std::size_t size);
    // Waits for the read in flight, if any.
    ~BackgroundReader();
    BackgroundReader(const BackgroundReader&) = delete;
    BackgroundReader& operator=(const BackgroundReader&) = delete;

    // Starts reading at offset, after dropping a read started before and
    // not taken. The thread comes with the first read.
    void Start(std::int64_t offset);

    struct Stretch {
        std::int64_t start = 0;  // file offset of the buffer's first byte
        std::size_t length = 0;  // bytes read
        bool atEnd = false;      // the read met the end of the file
    };
    // The read started last, swapped into buffer, when it began at or before
    // from and holds the need bytes from there, or met the end of the file
    // before them. Otherwise nothing, and the read is dropped: the caller
    // reads for itself, and so meets a failed read itself too.
    [[nodiscard]] std::optional<Stretch> Take(std::int64_t from, std::size_t need, std::vector<std::uint8_t>& buffer);

private:
    void Run();
    // Waits until no read is in flight; the lock is held.
    void WaitIdle(std::unique_lock<std::mutex>& lock);

    File& m_file;
    const std::size_t m_size;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::uint8_t> m_buffer;
    std::int64_t m_offset = 0;
    std::size_t m_got = 0;
    bool m_ok = false;
    bool m_pending = false;  // a read was asked for and not yet taken or dropped
    bool m_busy = false;     // the thread is reading
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace platform

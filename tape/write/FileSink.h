#pragma once
// A buffered output file for the streaming writer. Zero runs become holes:
// the buffer is flushed and the file position moves on without writing.

#include <cstdint>
#include <string>
#include <vector>

#include "tape/write/ChunkSink.h"

namespace tapewrite {

class FileSink final : public ChunkSink {
public:
    // Creates or truncates the file; throws std::runtime_error.
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void Put(const std::uint8_t* data, std::size_t size) override;
    void PutZeros(std::uint64_t size) override;
    // Appends length bytes of the file open as fd from offset, copied by the
    // kernel where it can (copy_file_range), else read and written.
    void PutFrom(int fd, std::int64_t offset, std::uint64_t length);
    [[nodiscard]] std::uint64_t Position() const override { return m_position; }

    // Flushes and sets the file size to Position(); throws std::runtime_error.
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }

private:
    void Flush();
    void WriteAll(const std::uint8_t* data, std::size_t size);

    std::string m_path;
    int m_fd = -1;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_used = 0;
    std::uint64_t m_position = 0;
};

}  // namespace tapewrite

#pragma once
// Where encoded chunks go: a byte vector for Build(), a buffered file for the
// streaming writer.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tapewrite {

class ChunkSink {
public:
    virtual ~ChunkSink() = default;
    virtual void Put(const std::uint8_t* data, std::size_t size) = 0;
    // `size` zero bytes; a file sink leaves them as a hole.
    virtual void PutZeros(std::uint64_t size) = 0;
    [[nodiscard]] virtual std::uint64_t Position() const = 0;
};

class MemorySink final : public ChunkSink {
public:
    explicit MemorySink(std::vector<std::uint8_t>& out) : m_out(out) {}
    void Put(const std::uint8_t* data, std::size_t size) override { m_out.insert(m_out.end(), data, data + size); }
    void PutZeros(std::uint64_t size) override { m_out.resize(m_out.size() + size, 0); }
    [[nodiscard]] std::uint64_t Position() const override { return m_out.size(); }

private:
    std::vector<std::uint8_t>& m_out;
};

}  // namespace tapewrite

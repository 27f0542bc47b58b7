#pragma once
// The statistics of every physical file of a tape, kept compact: a tape of
// twenty million tapemarks has as many files. The four counters of a file
// take 32 bytes in one flat array; label texts, which only labeled files
// have, live in a side table of their own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tape/doc/FileStats.h"
#include "tape/doc/MappedBuffer.h"

class CFileStatsTable {
public:
    CFileStatsTable() = default;
    CFileStatsTable(const CFileStatsTable&) = delete;
    CFileStatsTable& operator=(const CFileStatsTable&) = delete;
    CFileStatsTable(CFileStatsTable&&) noexcept = default;
    CFileStatsTable& operator=(CFileStatsTable&&) noexcept = default;

    [[nodiscard]] std::int32_t Size() const { return static_cast<std::int32_t>(m_nSize); }
    // Appends a file's statistics; false (nothing appended) when the system
    // refuses the memory.
    [[nodiscard]] bool Append(const CFileStats& stats);
    // The statistics of file i; nothing when i is out of range.
    [[nodiscard]] std::optional<CFileStats> Get(std::int32_t i) const;
    // Replaces all fields of file i; false (nothing changed) when i is out of
    // range. Label texts may throw std::bad_alloc.
    bool Set(std::int32_t i, const CFileStats& stats);
    void Clear();

    // Bytes of memory filled: counters, label table and its texts.
    [[nodiscard]] std::size_t MemoryBytes() const;

private:
    struct Counters {
        std::int64_t totalBytes;
        std::int64_t chunks;
        std::int64_t dataBytes;
        std::int64_t blockBytes;
    };
    static_assert(sizeof(Counters) == 32);
    struct Labels {
        std::int32_t file;
        std::string label1;
        std::string label2;
    };

    [[nodiscard]] Counters* Records() { return reinterpret_cast<Counters*>(m_records.Data()); }
    [[nodiscard]] const Counters* Records() const { return reinterpret_cast<const Counters*>(m_records.Data()); }
    // The first label entry of a file from file on.
    [[nodiscard]] std::vector<Labels>::const_iterator LabelsFrom(std::int32_t file) const;
    void SetLabels(std::int32_t file, const std::string& label1, const std::string& label2);

    CMappedBuffer m_records;
    std::size_t m_nSize = 0;
    std::vector<Labels> m_labels;  // ascending files, only those with a label text
};

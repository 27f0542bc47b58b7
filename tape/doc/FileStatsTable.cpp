/*
 * Keeps each file's four counters in a mapped array that grows in place and is indexed by file
 * number, and keeps label texts in a vector sorted by file number that holds only files with a
 * non-empty label. Append and Set write both parts, and Get rebuilds a CFileStats from them,
 * finding labels by binary search through LabelsFrom. File numbers are positions in the counter
 * array, so labels appended in file order stay sorted.
 */
#include "tape/doc/FileStatsTable.h"

#include <algorithm>
#include <new>

bool CFileStatsTable::Append(const CFileStats& stats)
{
    const std::size_t i = m_nSize;
    // Reserve comes first: when the mapping cannot grow, neither the label table nor the size
    // changes.
    if (!m_records.Reserve((i + 1) * sizeof(Counters)))
        return false;
    // Only labeled files get an entry; the new file number i is larger than any already present,
    // so push_back keeps m_labels ascending.
    if (!stats.m_strLabel1.empty() || !stats.m_strLabel2.empty()) {
        try {
            m_labels.push_back({static_cast<std::int32_t>(i), stats.m_strLabel1, stats.m_strLabel2});
        } catch (const std::bad_alloc&) {
            // The counter memory reserved above stays, but m_nSize is unchanged, so the file is
            // not appended.
            return false;
        }
    }
    Records()[i] = {stats.m_nTotalBytes, stats.m_nChunks, stats.m_nDataBytes, stats.m_nBlockBytes};
    m_nSize = i + 1;
    return true;
}

std::vector<CFileStatsTable::Labels>::const_iterator CFileStatsTable::LabelsFrom(std::int32_t file) const
{
    // Binary search over the ascending file numbers; gives the entry of file or the first one with
    // a higher number, which is also where a new entry for file belongs.
    return std::lower_bound(m_labels.begin(), m_labels.end(), file,
                            [](const Labels& l, std::int32_t f) { return l.file < f; });
}

std::optional<CFileStats> CFileStatsTable::Get(std::int32_t i) const
{
    if (i < 0 || i >= Size())
        return std::nullopt;
    const Counters& r = Records()[i];
    CFileStats stats;
    stats.m_nTotalBytes = r.totalBytes;
    stats.m_nChunks = r.chunks;
    stats.m_nDataBytes = r.dataBytes;
    stats.m_nBlockBytes = r.blockBytes;
    // A file without an entry gets empty label texts.
    if (const auto it = LabelsFrom(i); it != m_labels.end() && it->file == i) {
        stats.m_strLabel1 = it->label1;
        stats.m_strLabel2 = it->label2;
    }
    return stats;
}

void CFileStatsTable::SetLabels(std::int32_t file, const std::string& label1, const std::string& label2)
{
    const auto found = LabelsFrom(file);
    // Turns the const_iterator from LabelsFrom into a mutable one at the same position, as erase,
    // assignment and insert need.
    const auto it = m_labels.begin() + (found - m_labels.cbegin());
    const bool present = it != m_labels.end() && it->file == file;
    // Two empty texts remove the entry, which keeps m_labels holding only labeled files.
    if (label1.empty() && label2.empty()) {
        if (present)
            m_labels.erase(it);
        return;
    }
    if (present) {
        it->label1 = label1;
        it->label2 = label2;
    } else {
        // The listing labels files in tape order: nearly always at the end.
        m_labels.insert(it, Labels{file, label1, label2});
    }
}

bool CFileStatsTable::Set(std::int32_t i, const CFileStats& stats)
{
    if (i < 0 || i >= Size())
        return false;
    // Labels go first: if they throw std::bad_alloc, the counters keep their old values.
    SetLabels(i, stats.m_strLabel1, stats.m_strLabel2);
    Records()[i] = {stats.m_nTotalBytes, stats.m_nChunks, stats.m_nDataBytes, stats.m_nBlockBytes};
    return true;
}

void CFileStatsTable::Clear()
{
    // Unmaps the counters rather than only zeroing the size; the swap frees the label vector's
    // capacity too.
    m_records.Release();
    m_nSize = 0;
    std::vector<Labels>().swap(m_labels);
}

std::size_t CFileStatsTable::MemoryBytes() const
{
    constexpr std::size_t kPage = 4096;
    // Counters count in whole 4 KiB pages of the entries in use: 200 files of 32 bytes are 6400
    // bytes, which counts as 8192.
    std::size_t bytes = sizeof(*this) + (m_nSize * sizeof(Counters) + kPage - 1) / kPage * kPage +
                        m_labels.capacity() * sizeof(Labels);
    // Texts longer than a string keeps in place have a heap block.
    const auto heap = [](const std::string& s) { return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0; };
    // The +1 is the terminating null byte of a text held on the heap.
    for (const Labels& l : m_labels)
        bytes += heap(l.label1) + heap(l.label2);
    return bytes;
}

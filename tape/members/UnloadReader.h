#pragma once
// Reads an unloaded library record by record (UnloadLayout.h), as the
// deblocker hands the records over: the two header records, the directory,
// then each data block with its TTR. Holds one record at a time, so memory
// is bounded by the largest track the unload holds, never by the library.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tape/extract/Deblocker.h"
#include "tape/members/PdsDirectory.h"
#include "tape/members/UnloadLayout.h"

// What the reader finds, in order.
class CUnloadListener {
public:
    virtual ~CUnloadListener() = default;
    // After COPYR1 and COPYR2.
    virtual void Headers(const unload::CCopyR1& r1, const std::vector<unload::CExtent>& extents) = 0;
    // Each directory entry, in directory order.
    virtual void Entry(pds::CDirectoryEntry entry) = 0;
    // The directory is over; data blocks follow.
    virtual void DirectoryEnd() = 0;
    // One data block: ttr is nothing when its address lies in no extent.
    // False stops the reading (the listener keeps its reason).
    [[nodiscard]] virtual bool DataBlock(const unload::CCount& count, std::optional<std::uint32_t> ttr,
                                         const std::uint8_t* data) = 0;

protected:
    CUnloadListener() = default;
    CUnloadListener(const CUnloadListener&) = default;
    CUnloadListener& operator=(const CUnloadListener&) = default;
};

class CUnloadReader final : public CRecordSink {
public:
    explicit CUnloadReader(CUnloadListener& listener) : m_listener(listener) {}

    bool Record(const std::uint8_t* data, std::size_t length) override;

    // Why the reading stopped on its own; empty when the listener stopped it
    // or nothing went wrong.
    [[nodiscard]] const std::string& Error() const { return m_error; }
    [[nodiscard]] const std::vector<std::string>& Warnings() const { return m_warnings; }
    [[nodiscard]] bool HeadersRead() const { return m_state > EState::CopyR2; }
    [[nodiscard]] bool DirectoryRead() const { return m_state == EState::Data; }
    [[nodiscard]] bool DirectoryEnded() const { return m_directoryEnded; }

private:
    enum class EState { CopyR1, CopyR2, Directory, Data };
    bool Units(const std::uint8_t* data, std::size_t length);
    bool Fail(const std::string& what);

    CUnloadListener& m_listener;
    EState m_state = EState::CopyR1;
    unload::CCopyR1 m_r1;
    std::vector<unload::CExtent> m_extents;
    bool m_directoryEnded = false;
    std::uint64_t m_record = 0;  // 1-based number of the record being read
    std::uint64_t m_directoryBlock = 0;
    std::string m_error;
    std::vector<std::string> m_warnings;
};

/*
 * Runs a state machine over the unload's logical records: COPYR1, then COPYR2, then units whose
 * directory blocks feed the listener's Entry until the first data unit switches to data blocks.
 * Record serves as the deblocker's sink, so returning false stops the deblocking. Fail keeps the
 * reason in m_error, while damage the reader can pass over goes to m_warnings.
 */
#include "tape/members/UnloadReader.h"

#include "utility/StringPrintf.h"

using namespace unload;

bool CUnloadReader::Fail(const std::string& what)
{
    m_error = StringPrintf("record %llu of the unload: ", static_cast<unsigned long long>(m_record)) + what;
    return false;
}

bool CUnloadReader::Record(const std::uint8_t* data, std::size_t length)
{
    // The count goes up before any check, so every record, failing or not, gets its 1-based
    // number.
    ++m_record;
    switch (m_state) {
    case EState::CopyR1: {
        const std::optional<CCopyR1> r1 = ParseCopyR1(data, length);
        if (!r1)
            return Fail("this is no unloaded library: its first record is not COPYR1");
        m_r1 = *r1;
        m_state = EState::CopyR2;
        return true;
    }
    case EState::CopyR2: {
        std::optional<std::vector<CExtent>> extents = ParseCopyR2(data, length);
        if (!extents)
            return Fail(StringPrintf("COPYR2 holds %zu bytes, fewer than the %zu of its extents", length,
                                     kCopyR2Length));
        m_extents = std::move(*extents);
        // The listener hears the headers only once both records have been read.
        m_listener.Headers(m_r1, m_extents);
        m_state = EState::Directory;
        return true;
    }
    case EState::Directory:
    case EState::Data: return Units(data, length);
    }
    return false;
}

bool CUnloadReader::Units(const std::uint8_t* data, std::size_t length)
{
    std::size_t at = 0;
    while (at < length) {
        if (length - at < kCountLength)
            return Fail(StringPrintf("a count field at byte %zu runs past the record's %zu bytes", at, length));
        const CCount count = ParseCount(data + at);
        // A record may hold several units, and each must lie wholly within it, key and data
        // included.
        if (length - at < count.UnitLength())
            return Fail(StringPrintf("the block at byte %zu (%u key and %u data bytes) runs past the record's %zu bytes",
                                     at, count.keyLength, count.dataLength, length));
        const std::uint8_t* body = data + at + kCountLength;
        if (m_state == EState::Directory && count.IsDirectoryBlock()) {
            ++m_directoryBlock;
            // Directory blocks after the end entry are counted but not parsed, so their entries
            // are never delivered.
            if (!m_directoryEnded) {
                pds::CDirectoryBlock block = pds::ParseDirectoryBlock(body + kDirectoryKeyLength);
                for (pds::CDirectoryEntry& entry : block.entries)
                    m_listener.Entry(std::move(entry));
                // A block's parse error is only a warning: its good entries were already delivered
                // and the reading goes on.
                if (!block.error.empty())
                    m_warnings.push_back(StringPrintf("directory block %llu: ",
                                                      static_cast<unsigned long long>(m_directoryBlock)) +
                                         block.error);
                m_directoryEnded = block.last;
            }
        } else {
            // The first unit that is not a directory block ends the directory, so DirectoryEnd is
            // called once, before the first DataBlock.
            if (m_state == EState::Directory) {
                if (!m_directoryEnded)
                    m_warnings.push_back("the directory has no end entry; its entries up to the data are taken");
                m_state = EState::Data;
                m_listener.DirectoryEnd();
            }
            // The data handed to DataBlock begins after the key, and ttr is nothing when no extent
            // holds the address.
            if (count.IsDirectoryBlock()) {
                m_warnings.push_back(StringPrintf("record %llu: a directory block among the data is passed over",
                                                  static_cast<unsigned long long>(m_record)));
            } else if (!m_listener.DataBlock(count, BlockTtr(count, m_extents, m_r1.tracksPerCylinder),
                                             body + count.keyLength)) {
                // The listener stopped the reading, so m_error stays empty.
                return false;
            }
        }
        at += count.UnitLength();
    }
    return true;
}

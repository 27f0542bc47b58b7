/*
 * Reads an unloaded partitioned library from one tape file. ReadLibrary passes the file's blocks
 * through CUnloadBlocks, which deblocks them as variable spanned records into CUnloadReader; the
 * reader calls CMemberWalk back with the header records, each directory entry, the directory's end
 * and each data block. CMemberWalk fills a CLibrary: it maps TTRs to the entries that hold data,
 * opens a member when a block at an unread owned TTR arrives, deblocks its blocks by the library's
 * record format, and forwards blocks or records to an optional CMemberSink. Finish then marks
 * members left open or never reached and copies results to members holding no data.
 */
#include "tape/members/Library.h"

#include <memory>
#include <unordered_map>

#include "tape/doc/OrdavisDoc.h"
#include "tape/extract/Deblocker.h"
#include "tape/extract/FileBlocks.h"
#include "tape/members/UnloadReader.h"
#include "utility/StringPrintf.h"

namespace {

// The unload itself: variable spanned records, whatever the labels say.
const CRecordFormat kUnloadFormat{ERecordKind::Variable, true, true, 0, 0};

// Counts a member's records and hands them on where they are wanted.
class CMemberRecords final : public CRecordSink {
public:
    // Records are counted even with no receiver. A false from the receiver is returned to the
    // deblocker.
    bool Record(const std::uint8_t* data, std::size_t length) override
    {
        ++records;
        return forward == nullptr || forward->Data(data, length);
    }
    std::uint64_t records = 0;
    CMemberSink* forward = nullptr;
};

// Follows the unload's directory and data blocks, member by member.
class CMemberWalk final : public CUnloadListener {
public:
    CMemberWalk(CLibrary& library, int codePage, CMemberSink* sink, EMemberData how)
        : m_library(library), m_codePage(codePage), m_sink(sink), m_how(how)
    {
    }

    void Headers(const unload::CCopyR1& r1, const std::vector<unload::CExtent>& extents) override
    {
        m_library.kind = r1.kind == unload::EUnloadKind::Pdse ? ELibraryKind::Pdse : ELibraryKind::Pds;
        m_library.memberFormat = unload::MemberRecordFormat(r1);
        // A library counts as a program library by the unload's flag or when every bit of
        // kRecfmUndefined is set in its record format.
        m_library.programLibrary =
            r1.programObjects || (r1.recfm & unload::kRecfmUndefined) == unload::kRecfmUndefined;
        if (r1.kind == unload::EUnloadKind::Incomplete)
            m_library.warnings.push_back("the unload says of itself that it is incomplete or in error");
        // Only a PDS finds member data by TTR, so only a PDS is warned about missing extents or
        // geometry.
        if (m_library.kind == ELibraryKind::Pds && (extents.empty() || r1.tracksPerCylinder == 0))
            m_library.warnings.push_back("the unload gives no disk extents or geometry; no member's data can be "
                                         "found by its TTR");
    }

    // Entries are appended in directory order, and their indices are what m_owner and m_current
    // refer to.
    void Entry(pds::CDirectoryEntry entry) override
    {
        CLibraryMember member;
        member.storedName = entry.name;
        member.name = pds::MemberNameText(entry.name, m_codePage);
        member.ttr = entry.ttr;
        member.alias = entry.alias;
        member.userTtrs = entry.userTtrs;
        member.stats = pds::ParseIspfStats(entry.userData, entry.userTtrs, m_codePage);
        m_library.members.push_back(std::move(member));
    }

    // Non-alias entries claim their TTRs first. On a duplicate TTR, try_emplace keeps the earlier
    // entry.
    void DirectoryEnd() override
    {
        m_directoryDone = true;
        std::vector<CLibraryMember>& members = m_library.members;
        for (std::size_t i = 0; i < members.size(); ++i)
            if (!members[i].alias)
                m_owner.try_emplace(members[i].ttr, i);
        // An alias whose member is not in the directory keeps the data.
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (!members[i].alias)
                continue;
            // Example: member A and alias B both at one TTR give B aliasOf A. An alias alone at
            // its TTR becomes that TTR's owner. A later alias at the same TTR gets neither.
            if (const auto found = m_owner.find(members[i].ttr);
                found != m_owner.end() && !members[found->second].alias)
                members[i].aliasOf = members[found->second].name;
            else
                m_owner.try_emplace(members[i].ttr, i);
        }
    }

    bool DataBlock(const unload::CCount& count, std::optional<std::uint32_t> ttr, const std::uint8_t* data) override
    {
        // A PDSE's data is not read; stopping here counts as a quiet stop, not a failure.
        if (m_library.kind == ELibraryKind::Pdse) {
            m_quietStop = true;
            return false;
        }
        ++m_blockNumber;
        // A block at the TTR of another unread member closes the open one with a problem. Reading
        // stops if the receiver refuses that end.
        if (m_current != kNone && ttr && Starts(*ttr) &&
            !End(StringPrintf("its end is missing: the data of another member begins at TTR %s",
                              unload::TtrText(*ttr).c_str())))
            return false;
        if (m_current == kNone) {
            // Without an open member, a block that starts no member is counted as unowned and
            // skipped.
            if (!ttr || !Starts(*ttr)) {
                ++m_unownedBlocks;
                return true;
            }
            if (!Begin(m_owner.at(*ttr)))
                return false;
        }
        // A zero data length marks the member's end, so it is closed with no problem of its own.
        if (count.dataLength == 0)
            return End({});
        CLibraryMember& member = m_library.members[m_current];
        ++member.blocks;
        member.bytes += count.dataLength;
        if (m_how == EMemberData::Blocks && m_wanted && !m_sink->Data(data, count.dataLength))
            return SinkFailed();
        // A deblocker failure with an error text means the records break the format. The text is
        // kept and the deblocker dropped, so later blocks are still counted and forwarded. A
        // failure without a text came from the receiver through m_records.
        if (m_deblocker && !m_deblocker->Block(data, count.dataLength, CBlockPlace{m_blockNumber, m_imageOffset}, m_records)) {
            if (m_deblocker->Error().empty())
                return SinkFailed();
            m_recordError = m_deblocker->Error();
            m_deblocker.reset();
        }
        return true;
    }

    // Where the tape block that ends the current record lies, for texts.
    void SetPlace(const CBlockPlace& place)
    {
        m_blockNumber = place.block;
        m_imageOffset = place.imageOffset;
    }

    // After the pass: the member left open and those never reached.
    void Finish(const std::string& readError)
    {
        // Closes a directory the reader never closed, so that m_owner is filled for the checks
        // below.
        if (!m_directoryDone)
            DirectoryEnd();
        if (m_current != kNone) {
            // Reset so that the quiet-stop flag afterwards tells only whether the receiver refused
            // this forced end.
            m_quietStop = false;
            (void)End(readError.empty() ? "the unload ends inside it, before the block that ends it"
                                        : "the unload ends inside it: " + readError);
        }
        // Each data holder not yet finished or marked gets a problem: its data is missing, or the
        // read error cut the unload short.
        for (const auto& [ttr, index] : m_owner) {
            CLibraryMember& member = m_library.members[index];
            if (member.whole || !member.problem.empty())
                continue;
            member.problem = readError.empty()
                                 ? "its data is not in the unload (TTR " + unload::TtrText(ttr) + ")"
                                 : "the unload ends before its data: " + readError;
        }
        // Members for which HoldsData is false take over the results of their TTR's owner.
        for (CLibraryMember& member : m_library.members) {
            if (member.HoldsData())
                continue;
            const CLibraryMember& owner = m_library.members[m_owner.at(member.ttr)];
            member.whole = owner.whole;
            member.blocks = owner.blocks;
            member.records = owner.records;
            member.bytes = owner.bytes;
            member.problem = owner.problem;
        }
        if (m_unownedBlocks > 0)
            m_library.warnings.push_back(StringPrintf("%llu data blocks belong to no member of the directory",
                                                      static_cast<unsigned long long>(m_unownedBlocks)));
    }
    // Whether measuring stopped without anything wrong: a PDSE's data, or
    // the receiver had all it wanted.
    [[nodiscard]] bool QuietStop() const { return m_quietStop; }
    [[nodiscard]] bool SinkFailure() const { return m_sinkFailed; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // A TTR starts a member only if an entry owns it and that member is neither finished, nor
    // marked with a problem, nor the open one. So a block at the open member's own TTR does not
    // restart it.
    bool Starts(std::uint32_t ttr) const
    {
        const auto found = m_owner.find(ttr);
        if (found == m_owner.end())
            return false;
        const CLibraryMember& member = m_library.members[found->second];
        return !member.whole && member.problem.empty() && found->second != m_current;
    }
    bool Begin(std::size_t index)
    {
        m_current = index;
        const CLibraryMember& member = m_library.members[index];
        m_wanted = m_sink != nullptr && m_sink->Wants(member, m_library.members);
        m_records = CMemberRecords{};
        // Records reach the receiver only in Records mode. In Blocks mode m_records still counts
        // them.
        m_records.forward = m_wanted && m_how == EMemberData::Records ? m_sink : nullptr;
        // Each member gets a new deblocker, so no record runs across a member boundary.
        m_deblocker = std::make_unique<CDeblocker>(m_library.memberFormat);
        m_recordError.clear();
        if (m_wanted && !m_sink->Begin(member))
            return SinkFailed();
        return true;
    }
    // Ends the current member; false stops the reading.
    bool End(std::string problem)
    {
        CLibraryMember& member = m_library.members[m_current];
        // Only a member ended normally has its deblocker finished, because a cut-off member
        // already carries a problem.
        if (problem.empty() && m_deblocker && !m_deblocker->Finish())
            m_recordError = m_deblocker->Error();
        member.records = m_records.records;
        if (!m_recordError.empty()) {
            // A record error fails the member only when records are being delivered to a receiver.
            // Otherwise the member stays whole and the library gets a warning.
            if (m_how == EMemberData::Records && m_wanted && problem.empty())
                problem = "its records break the library's record format: " + m_recordError;
            else if (problem.empty())
                m_library.warnings.push_back(member.name + ": its records break the library's record format (" +
                                             m_recordError + "); its blocks are whole");
        }
        member.whole = problem.empty();
        member.problem = problem;
        m_current = kNone;
        m_deblocker.reset();
        // A receiver that refuses End has had enough: this is a quiet stop, not a sink failure.
        if (m_wanted && !m_sink->End(member, problem)) {
            m_quietStop = true;
            return false;
        }
        return true;
    }
    bool SinkFailed()
    {
        m_sinkFailed = true;
        return false;
    }

    CLibrary& m_library;
    int m_codePage;
    CMemberSink* m_sink;
    EMemberData m_how;
    std::unordered_map<std::uint32_t, std::size_t> m_owner;  // TTR -> the entry that holds its data
    bool m_directoryDone = false;
    std::size_t m_current = kNone;
    bool m_wanted = false;
    CMemberRecords m_records;
    std::unique_ptr<CDeblocker> m_deblocker;
    std::string m_recordError;
    std::int32_t m_blockNumber = 0;
    std::int64_t m_imageOffset = 0;
    std::uint64_t m_unownedBlocks = 0;
    bool m_quietStop = false;
    bool m_sinkFailed = false;
};

// Deblocks the unload's tape blocks into its records for the reader, telling
// the walk where each block lies.
class CUnloadBlocks final : public CBlockSink {
public:
    CUnloadBlocks(CUnloadReader& reader, CMemberWalk& walk) : m_reader(reader), m_walk(walk) {}
    bool Block(const std::uint8_t* data, std::size_t length, const CBlockPlace& place) override
    {
        // The place is set first, so texts about records ending in this block name this block.
        m_walk.SetPlace(place);
        return deblocker.Block(data, length, place, m_reader);
    }
    CDeblocker deblocker{kUnloadFormat};

private:
    CUnloadReader& m_reader;
    CMemberWalk& m_walk;
};

}  // namespace

// Returns the first member whose converted display name matches.
const CLibraryMember* CLibrary::ByName(const std::string& name) const
{
    for (const CLibraryMember& member : members)
        if (member.name == name)
            return &member;
    return nullptr;
}

bool IsLibraryUnload(COrdavisDoc& doc, const CTapeFile& file)
{
    if (file.isLabelFile)
        return false;
    // Only the first whole block or block beginning is tested; the loop returns on that chunk
    // whatever the answer.
    for (std::int32_t chunk = file.firstChunk; chunk < file.endChunk; ++chunk) {
        const CChunkInfo* info = doc.GetChunk(chunk);
        if (info->ChunkKind() != ckWholeBlock && info->ChunkKind() != ckBlockBegin)
            continue;
        const std::uint8_t* raw = nullptr;
        const std::uint8_t* data = nullptr;
        std::uint32_t rawLen = 0;
        std::uint32_t dataLen = 0;
        return doc.GetBlockData(chunk, raw, rawLen, data, dataLen) && unload::IsUnloadFirstBlock(data, dataLen);
    }
    return false;
}

CLibrary ReadLibrary(COrdavisDoc& doc, const CTapeFile& file, int codePage, CMemberSink* sink, EMemberData how,
                     CProgressJob* progress)
{
    CLibrary library;
    if (!IsLibraryUnload(doc, file)) {
        library.error = "this is no unloaded library: its first block does not hold COPYR1";
        return library;
    }
    CMemberWalk walk(library, codePage, sink, how);
    CUnloadReader reader(walk);
    CUnloadBlocks blocks(reader, walk);
    CFileReadResult read = ReadFileBlocks(doc, file, blocks, false, progress);
    library.warnings.insert(library.warnings.end(), read.warnings.begin(), read.warnings.end());
    library.warnings.insert(library.warnings.end(), reader.Warnings().begin(), reader.Warnings().end());
    library.cancelled = read.cancelled;

    std::string readError;
    // When a sink stopped the read, its cause is taken from the unload deblocker first, then from
    // the reader. If neither has a text, readError stays empty.
    if (read.stoppedBySink) {
        if (!blocks.deblocker.Error().empty())
            readError = blocks.deblocker.Error();
        else if (!reader.Error().empty())
            readError = reader.Error();
    } else if (!read.ok) {
        readError = read.error;
    } else if (!blocks.deblocker.Finish()) {
        readError = blocks.deblocker.Error();
    }
    library.ok = reader.HeadersRead();
    if (!library.ok) {
        library.error = readError.empty() ? "the unload ends before its header records" : readError;
        return library;
    }
    // A cancelled read or a failed receiver returns without Finish, so no member gets a problem
    // text.
    if (library.cancelled || walk.SinkFailure())
        return library;
    const bool measured = library.kind == ELibraryKind::Pds && !walk.QuietStop();
    // Finish runs for a PDS measured to its end, after a read error, and for a PDSE. A PDS stopped
    // quietly by its receiver skips it, so the members it never reached are not marked as missing.
    if (measured || !readError.empty() || library.kind == ELibraryKind::Pdse) {
        if (library.kind == ELibraryKind::Pds)
            walk.Finish(readError);
        else
            walk.Finish({});
    }
    if (library.kind == ELibraryKind::Pdse)
        for (CLibraryMember& member : library.members) {
            member.whole = false;
            member.problem = "members of a PDSE unload are listed, not read";
        }
    // Data counts as read only for a PDS whose blocks were walked to the end.
    library.dataRead = library.kind == ELibraryKind::Pds && measured;
    if (!readError.empty())
        library.error = readError;
    return library;
}

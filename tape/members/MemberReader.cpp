/*
 * Reads one member's records out of a library, either for a caller's CRecordSink or as UTF-8 lines
 * for a callback, in a single ReadLibrary pass with a COneMember sink. COneMember hands each
 * record straight on and ends the reading at the member's End, so the pass stops after the wanted
 * member. ReadMemberRecords then tells apart a cancelled or failed library, a receiver that
 * stopped early, a member never met and a member read only in part.
 */
#include "tape/members/MemberReader.h"

#include <vector>

#include "platform/ErrorCodes.h"
#include "tape/extract/TextLines.h"
#include "utility/ErrorText.h"

namespace {

// Takes the one member asked for, or the member its alias stands for.
class COneMember final : public CMemberSink {
public:
    COneMember(const std::string& name, CRecordSink& records) : m_name(name), m_records(records) {}
    // Matches the name exactly, or the member that an alias spelled exactly so stands for; unlike
    // the file writer, there is no case-blind fallback.
    bool Wants(const CLibraryMember& member, const std::vector<CLibraryMember>& all) override
    {
        if (member.name == m_name)
            return true;
        for (const CLibraryMember& entry : all)
            if (entry.name == m_name && !entry.HoldsData() && entry.aliasOf == member.name)
                return true;
        return false;
    }
    bool Begin(const CLibraryMember&) override
    {
        met = true;
        return true;
    }
    bool Data(const std::uint8_t* data, std::size_t length) override
    {
        // A false from the receiver is kept apart from a member problem, so the result reports it
        // as neither ok nor an error.
        if (m_records.Record(data, length))
            return true;
        refused = true;
        return false;
    }
    bool End(const CLibraryMember&, const std::string& why) override
    {
        // Returning false after the one wanted member ends the pass early.
        problem = why;
        return false;
    }
    bool met = false;
    bool refused = false;
    std::string problem;

private:
    std::string m_name;
    CRecordSink& m_records;
};

class CLineRecords final : public CRecordSink {
public:
    CLineRecords(int codePage, bool strip, const std::function<bool(std::string_view)>& line)
        : m_encoder(codePage, strip), m_line(line)
    {
    }
    bool Record(const std::uint8_t* data, std::size_t length) override
    {
        // The buffer is resized for each record to the encoder's worst case, so Encode never
        // writes past it.
        m_buffer.resize(CTextLineEncoder::MaxLineBytes(length));
        std::size_t n = m_encoder.Encode(data, length, m_buffer.data());
        // The encoder ends each line with a newline; the callback gets the line without it.
        if (n > 0 && m_buffer[n - 1] == '\n')
            --n;
        // The view points into m_buffer and is valid only during the call, since the next record
        // overwrites it.
        return m_line(std::string_view(reinterpret_cast<const char*>(m_buffer.data()), n));
    }

private:
    CTextLineEncoder m_encoder;
    // The function is held by reference, so it must outlive this object; ReadMemberLines keeps
    // both alive for the single call.
    const std::function<bool(std::string_view)>& m_line;
    std::vector<std::uint8_t> m_buffer;
};

}  // namespace

CMemberReadResult ReadMemberRecords(COrdavisDoc& doc, const CTapeFile& file, const std::string& name, int codePage,
                                    CRecordSink& sink, CProgressJob* progress)
{
    CMemberReadResult result;
    COneMember one(name, sink);
    result.library = ReadLibrary(doc, file, codePage, &one, EMemberData::Records, progress);
    const CLibrary& library = result.library;
    if (library.cancelled) {
        result.cancelled = true;
        result.error = FormatLastError(platform::kErrorOperationAborted);
    } else if (!library.ok) {
        result.error = library.error;
    } else if (one.refused) {
        // The receiver stopped: nothing wrong with the member.
    } else if (!one.met) {
        // Not met: the name is absent as ByName sees it, or its member was never offered, as with
        // a PDSE or a member whose problem the pass recorded.
        const CLibraryMember* member = library.ByName(name);
        result.error = member == nullptr ? "the library has no member " + name
                       : member->problem.empty() ? name + ": its data is not in the unload"
                                                 : name + ": " + member->problem;
    } else if (!one.problem.empty()) {
        result.error = name + ": " + one.problem;
    } else {
        result.ok = true;
    }
    return result;
}

CMemberReadResult ReadMemberLines(COrdavisDoc& doc, const CTapeFile& file, const std::string& name, int codePage,
                                  bool strip, const std::function<bool(std::string_view)>& line,
                                  CProgressJob* progress)
{
    CLineRecords records(codePage, strip, line);
    return ReadMemberRecords(doc, file, name, codePage, records, progress);
}

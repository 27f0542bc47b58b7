/*
 * Writes unloaded library members to files by giving a CMemberWriter to ReadLibrary as its sink,
 * either for one named member or for every member into a folder. For each member the writer gets
 * Wants, Begin, Data and End in that order. Begin opens an output, either a file or standard
 * output. Data encodes or copies into a buffer that is flushed at 1 MiB. End commits the file or
 * abandons it, depending on the member's problem. ExtractMember and ExtractAllMembers turn the
 * library's state, the writer's failure and the outcomes into one error or ok, and the folder run
 * also lists members never begun and writes the alias list.
 */
#include "tape/members/MemberFiles.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "platform/ErrorCodes.h"
#include "platform/OutputFile.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/extract/ExtractRequest.h"
#include "tape/extract/TextLines.h"
#include "utility/CodePage.h"
#include "utility/ErrorText.h"

namespace {

// Buffered output is written once it reaches this size (1 MiB); Data checks only after each piece,
// so a flush can carry a little more than this.
constexpr std::size_t kFlushSize = 1 << 20;

// ASCII letters are compared without case and every other byte exactly; strings of different byte
// lengths never match, so "abc" matches "ABC" but not "ABC ".
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i]))
            return false;
    }
    return true;
}

// Writes members to files, one at a time, as their data comes.
class CMemberWriter final : public CMemberSink {
public:
    // Only Text mode gets an encoder; Raw and Records output copy the bytes handed in unchanged,
    // since DataFor already picks blocks or records for them.
    CMemberWriter(COrdavisDoc& doc, const CMemberExtractOptions& options, CMemberExtractResult& result)
        : m_doc(doc), m_options(options), m_result(result)
    {
        if (options.mode == EExtractMode::Text)
            m_encoder = std::make_unique<CTextLineEncoder>(options.codePage, options.stripTrailingBlanks);
    }

    // One member, by its name or an alias's; output a path or "-".
    void One(const std::string& name, const std::string& output)
    {
        m_name = name;
        m_output = output;
    }
    // Every member, into folder.
    void All(const std::string& folder) { m_folder = folder; }

    // In folder mode every member offered is wanted. For one name, the first entry spelled exactly
    // as typed decides, and it is wanted only when it is an alias of this member. The case-blind
    // search runs only when no entry has the exact name, and its first match decides; &entry ==
    // &member holds only when member is that very element of all.
    bool Wants(const CLibraryMember& member, const std::vector<CLibraryMember>& all) override
    {
        if (!m_folder.empty())
            return true;
        if (m_name == member.name)
            return true;
        // Exactly as typed first; a name in other case only when no entry has it exactly.
        for (const CLibraryMember& entry : all)
            if (entry.name == m_name)
                return !entry.HoldsData() && entry.aliasOf == member.name;
        for (const CLibraryMember& entry : all)
            if (SameName(entry.name, m_name))
                return &entry == &member || (!entry.HoldsData() && entry.aliasOf == member.name);
        return false;
    }

    // Each member starts with fresh buffer and byte counts. A refusal (a file there already, or
    // the path naming the tape image) returns true, so the reading goes on and this member's data
    // is dropped. Only a create failure, when the folder is not a directory, returns false and
    // stops the whole reading.
    bool Begin(const CLibraryMember& member) override
    {
        CMemberOutcome outcome;
        outcome.member = member.name;
        m_skip = false;
        m_used = 0;
        m_bytes = 0;
        m_out = std::make_unique<platform::OutputFile>();
        if (m_folder.empty() && m_output == "-") {
            outcome.path = "-";
            m_out->AttachStandardOutput();
        } else {
            outcome.path = m_folder.empty() ? m_output : PathInFolder(member);
            if (m_doc.IsImageNamedBy(outcome.path)) {
                outcome.reason = outcome.path + " is the tape image itself; extracting onto it would lose the tape";
                return Refused(std::move(outcome));
            }
            const auto existing = m_options.replaceExisting ? platform::OutputFile::EExisting::Replace
                                                            : platform::OutputFile::EExisting::Refuse;
            if (!m_out->Create(outcome.path, existing)) {
                const platform::ErrorCode error = platform::GetLastError();
                outcome.exists = error == platform::kErrorFileExists;
                outcome.reason = outcome.exists ? outcome.path + " already exists"
                                                : "cannot write " + outcome.path + ": " + FormatLastError(error);
                if (!outcome.exists && !m_folder.empty() && !std::filesystem::is_directory(m_folder))
                    return Failed(std::move(outcome));
                return Refused(std::move(outcome));
            }
        }
        // The outcome is pushed here only on success; End uses back() as this member's outcome,
        // which holds because a refusal sets m_skip and End returns before looking.
        m_result.members.push_back(std::move(outcome));
        return true;
    }

    // Text needs room for the encoded worst case from MaxLineBytes before encoding at m_used; a
    // false return comes only from a failed flush, which stops the reading.
    bool Data(const std::uint8_t* data, std::size_t length) override
    {
        if (m_skip)
            return true;
        if (m_encoder) {
            Room(CTextLineEncoder::MaxLineBytes(length));
            m_used += m_encoder->Encode(data, length, m_buffer.data() + m_used);
        } else {
            Room(length);
            std::copy(data, data + length, m_buffer.data() + m_used);
            m_used += length;
        }
        return m_used < kFlushSize || Flush();
    }

    // A member with a problem leaves no file: Abandon drops the temporary output. A failed final
    // flush returns false to stop the reading, with m_failure already set by Flush. For one member
    // the return is false even on success, which ends the reading once the wanted member is over.
    bool End(const CLibraryMember&, const std::string& problem) override
    {
        // For a refused member, the folder run goes on to the next member, while a single-member
        // run ends here.
        if (m_skip)
            return !m_folder.empty();
        CMemberOutcome& outcome = m_result.members.back();
        if (!problem.empty()) {
            m_out->Abandon();
            outcome.reason = problem;
        } else if (!Flush()) {
            return false;
        } else if (!m_out->Commit()) {
            const platform::ErrorCode error = platform::GetLastError();
            outcome.exists = error == platform::kErrorFileExists;
            outcome.reason = outcome.exists ? outcome.path + " already exists"
                                            : "cannot write " + outcome.path + ": " + FormatLastError(error);
        } else {
            outcome.written = true;
            outcome.bytes = m_bytes;
        }
        m_out.reset();
        // One member: its end is all that was wanted.
        return !m_folder.empty();
    }

    // Set only by Flush or by Begin's create failure when the folder is no directory; both callers
    // check it before the outcomes.
    [[nodiscard]] bool Failed() const { return !m_failure.empty(); }
    [[nodiscard]] const std::string& Failure() const { return m_failure; }
    // Names already given to files in the folder.
    std::set<std::string> used;

private:
    // Two members can map to one file name after MemberFileName, so later ones get "#2", "#3" and
    // so on: "A/B" and then "A\B" give "A_B" and "A_B#2" before the suffix. The alias list's name
    // is never handed out, and every name given is kept in used.
    std::string PathInFolder(const CLibraryMember& member)
    {
        const std::string suffix = ExtractSuffix(m_options.mode);
        const std::string base = MemberFileName(member, "");
        std::string name = base;
        for (int k = 2; used.count(name + suffix) != 0 || name + suffix == kAliasListName; ++k)
            name = base + "#" + std::to_string(k);
        used.insert(name + suffix);
        return (std::filesystem::path(m_folder) / (name + suffix)).string();
    }
    bool Refused(CMemberOutcome outcome)
    {
        m_skip = true;
        m_out.reset();
        m_result.members.push_back(std::move(outcome));
        return true;
    }
    bool Failed(CMemberOutcome outcome)
    {
        m_failure = outcome.reason;
        m_result.members.push_back(std::move(outcome));
        return false;
    }
    // The buffer grows only when the next piece would not fit, and then to at least 1.25 MiB, so a
    // buffer filled just below the flush size can take one more block without growing again; it
    // never shrinks between members.
    void Room(std::size_t count)
    {
        if (m_buffer.size() < m_used + count)
            m_buffer.resize(std::max(m_used + count, kFlushSize + kFlushSize / 4));
    }
    // m_bytes counts what was written, so a Text member's size is its UTF-8 bytes and not its
    // stored bytes. A write failure abandons the file and fills m_failure, which makes the whole
    // extraction fail.
    bool Flush()
    {
        if (m_used > 0 && !m_out->Write(m_buffer.data(), m_used)) {
            CMemberOutcome& outcome = m_result.members.back();
            m_failure = "cannot write " + outcome.path + ": " + FormatLastError(platform::GetLastError());
            outcome.reason = m_failure;
            m_out->Abandon();
            return false;
        }
        m_bytes += m_used;
        m_used = 0;
        return true;
    }

    COrdavisDoc& m_doc;
    const CMemberExtractOptions& m_options;
    CMemberExtractResult& m_result;
    std::unique_ptr<CTextLineEncoder> m_encoder;
    std::string m_name;
    std::string m_output;
    std::string m_folder;
    std::unique_ptr<platform::OutputFile> m_out;
    bool m_skip = false;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_used = 0;
    std::uint64_t m_bytes = 0;
    std::string m_failure;
};

// Text is deblocked like Records first; the encoder then turns each record into a line.
EMemberData DataFor(const CMemberExtractOptions& options)
{
    return options.mode == EExtractMode::Raw ? EMemberData::Blocks : EMemberData::Records;
}

// Member names are decoded from EBCDIC even when the options carry a page that is not EBCDIC; such
// a page falls back to 037 for the names.
int NameCodePage(const CMemberExtractOptions& options)
{
    return IsEbcdicCodePage(options.codePage) ? options.codePage : kCodePage037;
}

// What stops the whole extraction, from the library's reading.
bool LibraryFailed(const CLibrary& library, CMemberExtractResult& result)
{
    // Warnings are carried over whether or not the reading stopped.
    result.warnings = library.warnings;
    if (library.cancelled) {
        result.cancelled = true;
        // A cancel is reported as an aborted operation rather than as the library's own error.
        result.error = FormatLastError(platform::kErrorOperationAborted);
        return true;
    }
    if (!library.ok) {
        result.error = library.error;
        return true;
    }
    return false;
}

// The alias list's text: "ALIAS\tMEMBER\n" for each alias of a member.
std::string AliasListText(const CLibrary& library)
{
    // Aliases with an empty aliasOf hold their own data and get a file of their own, so they are
    // left out of the list.
    std::string text;
    for (const CLibraryMember& member : library.members)
        if (member.alias && !member.aliasOf.empty())
            text += member.name + "\t" + member.aliasOf + "\n";
    return text;
}

}  // namespace

// Bytes of 0x80 and above are kept, so UTF-8 letters in a name pass unchanged; an empty name
// becomes "_", and ".X" becomes "_X", so no file starts with a dot.
std::string MemberFileName(const CLibraryMember& member, const std::string& suffix)
{
    std::string name;
    for (const char c : member.name) {
        const auto b = static_cast<unsigned char>(c);
        name += c == '/' || c == '\\' || b < 0x20 || b == 0x7F ? '_' : c;
    }
    if (name.empty())
        name = "_";
    if (name[0] == '.')
        name[0] = '_';
    return name + suffix;
}

CMemberExtractResult ExtractMember(COrdavisDoc& doc, const CTapeFile& file, const std::string& name,
                                   const CMemberExtractOptions& options, const std::string& output,
                                   CProgressJob* progress)
{
    CMemberExtractResult result;
    CMemberWriter writer(doc, options, result);
    writer.One(name, output);
    // The names are decoded in NameCodePage's page, and Wants compares those decoded names against
    // name.
    CLibrary library = ReadLibrary(doc, file, NameCodePage(options), &writer, DataFor(options), progress);
    if (LibraryFailed(library, result)) {
        result.library = std::move(library);
        return result;
    }
    // A writer failure outranks the outcomes, since it stopped the reading.
    if (writer.Failed()) {
        result.error = writer.Failure();
    } else if (result.members.empty()) {
        bool named = false;
        for (const CLibraryMember& member : library.members)
            named = named || member.name == name || SameName(member.name, name);
        if (!named)
            result.error = "the library has no member " + name;
        else if (library.kind == ELibraryKind::Pdse)
            result.error = name + ": members of a PDSE unload are listed, not extracted";
        else
            result.error = name + ": " + (library.ByName(name) && !library.ByName(name)->problem.empty()
                                              ? library.ByName(name)->problem
                                              : std::string("its data is not in the unload"));
    } else if (!result.members.front().written) {
        // The one outcome was refused or left incomplete; its reason, such as an existing file,
        // becomes the error.
        result.error = name + ": " + result.members.front().reason;
    } else {
        result.ok = true;
    }
    result.library = std::move(library);
    return result;
}

CMemberExtractResult ExtractAllMembers(COrdavisDoc& doc, const CTapeFile& file, const CMemberExtractOptions& options,
                                       const std::string& folder, CProgressJob* progress)
{
    CMemberExtractResult result;
    std::error_code ec;
    // The folder is made before reading, so a failure costs no pass over the tape; an existing
    // folder is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        result.error = "cannot make the folder " + folder + ": " + ec.message();
        return result;
    }
    CMemberWriter writer(doc, options, result);
    writer.All(folder);
    CLibrary library = ReadLibrary(doc, file, NameCodePage(options), &writer, DataFor(options), progress);
    // A write failure stops the reading, so the members after it get no outcome of their own.
    if (LibraryFailed(library, result) || writer.Failed()) {
        if (writer.Failed())
            result.error = writer.Failure();
        result.library = std::move(library);
        return result;
    }
    // The members never begun: named with the reason.
    std::set<std::string> met;
    for (const CMemberOutcome& outcome : result.members)
        met.insert(outcome.member);
    for (const CLibraryMember& member : library.members)
        if (member.HoldsData() && met.count(member.name) == 0) {
            CMemberOutcome outcome;
            outcome.member = member.name;
            outcome.reason = library.kind == ELibraryKind::Pdse ? "members of a PDSE unload are listed, not extracted"
                                                                : member.problem;
            result.members.push_back(std::move(outcome));
        }
    // A refused member, an existing file included, makes ok false even though nothing stopped the
    // run.
    bool all = true;
    for (const CMemberOutcome& outcome : result.members)
        all = all && outcome.written;
    // The alias list follows the same rules as a member file: it is refused when it names the tape
    // image, an existing file is left alone unless replacing is asked for, and its outcome counts
    // toward ok.
    if (const std::string aliases = AliasListText(library); !aliases.empty()) {
        CMemberOutcome outcome;
        outcome.member = kAliasListName;
        outcome.path = (std::filesystem::path(folder) / kAliasListName).string();
        platform::OutputFile out;
        const auto existing = options.replaceExisting ? platform::OutputFile::EExisting::Replace
                                                      : platform::OutputFile::EExisting::Refuse;
        if (doc.IsImageNamedBy(outcome.path)) {
            outcome.reason = outcome.path + " is the tape image itself";
        } else if (!out.Create(outcome.path, existing) || !out.Write(aliases.data(), aliases.size()) || !out.Commit()) {
            const platform::ErrorCode error = platform::GetLastError();
            outcome.exists = error == platform::kErrorFileExists;
            outcome.reason = outcome.exists ? outcome.path + " already exists"
                                            : "cannot write " + outcome.path + ": " + FormatLastError(error);
            out.Abandon();
        } else {
            outcome.written = true;
            outcome.bytes = aliases.size();
        }
        all = all && outcome.written;
        result.members.push_back(std::move(outcome));
    }
    result.ok = all;
    result.library = std::move(library);
    return result;
}

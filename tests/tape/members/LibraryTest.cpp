// Libraries unloaded onto tapes by the tests' own writer, read back through
// every tape format: the directory (aliases, TTRs, ISPF statistics), each
// member's size, and each member's bytes, records and lines as written.

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "tape/members/Library.h"
#include "tape/members/MemberFiles.h"
#include "tape/members/MemberReader.h"
#include "tests/tape/extract/ExtractFixture.h"
#include "tests/tape/members/UnloadWriter.h"

using namespace tapebuild;
using namespace extractfix;
using namespace unloadtest;

namespace {

// One record format under test: the name shown for the parameter, the RecordFormat handed to the
// block builder, the recfm byte stored in the library, and its lrecl and blksize; U has lrecl 0,
// which SampleLibrary passes on as a record length of 0.
struct Kind {
    const char* name;
    RecordFormat format;
    std::uint8_t recfm;
    std::uint16_t lrecl;
    std::uint16_t blksize;
};
// gtest calls this overload to print a parameter value in test names and failure messages, so a
// case shows as FB or VB rather than as raw struct bytes.
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// Combined with the five tape formats below, these three kinds give LibraryRoundTrip 15 instances.
const Kind kKinds[] = {
    {"FB", RecordFormat::FB, 0x90, 80, 800},
    {"VB", RecordFormat::VB, 0x50, 255, 300},
    {"U", RecordFormat::U, 0xC0, 0, 1000},
};
const Format kTapeFormats[] = {Format::Aws, Format::HetZlib, Format::HetBzip2, Format::BtZlib, Format::Fkt};

// n records of text "NAME line i", in EBCDIC, padded for fixed formats.
std::vector<Bytes> Lines(const Kind& kind, const std::string& name, int n)
{
    std::vector<Bytes> records;
    for (int i = 0; i < n; ++i) {
        std::string text = name + " line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7), '*');
        // Only FB pads each record with blanks to exactly lrecl (80 bytes), so VB and U records
        // keep their differing lengths.
        if (kind.format == RecordFormat::FB)
            text.resize(kind.lrecl, ' ');
        records.push_back(Ebcdic(text));
    }
    return records;
}

// Concatenates blocks or records into one string, which is how an extracted file is compared: raw
// output against the joined blocks, record output against the joined records.
std::string Joined(const std::vector<Bytes>& pieces)
{
    std::string out;
    for (const Bytes& p : pieces)
        out.append(p.begin(), p.end());
    return out;
}

// The records are kept beside the library because a member's blocks do not show where one record
// ends and the next begins.
struct Written {
    Library library;
    std::map<std::string, std::vector<Bytes>> records;  // by member name
};

// Members of every shape: many tracks, one block, empty, aliases, statistics.
Written SampleLibrary(const Kind& kind)
{
    Written w;
    w.library.recfm = kind.recfm;
    w.library.lrecl = kind.lrecl;
    w.library.blksize = kind.blksize;
    // Seven members of 40, 1, 0, 25, 3, 9 and 2 records; EMPTY gets no blocks at all, so it tests
    // a member with no data.
    const std::pair<std::string, int> shapes[] = {{"ALPHA", 40}, {"BETA", 1}, {"EMPTY", 0}, {"GAMMA", 25},
                                                  {"DELTA", 3},  {"EPSILON", 9}, {"ZETA", 2}};
    for (const auto& [name, n] : shapes) {
        Member member;
        member.name = name;
        w.records[name] = Lines(kind, name, n);
        // VB blocks get a record length of lrecl + 4 (255 becomes 259), FB gets lrecl, and U, with
        // lrecl 0, gets 0.
        if (n > 0)
            member.blocks = MemberBlocks(kind.format, kind.lrecl == 0 ? 0 : kind.lrecl + (kind.format == RecordFormat::VB ? 4 : 0),
                                         kind.blksize, w.records[name]);
        w.library.members.push_back(member);
    }
    // Two aliases on ALPHA raise the directory to 9 entries: the 7 members plus AONE and ZZALIAS.
    w.library.members[0].aliases = {"AONE", "ZZALIAS"};
    // Only ALPHA carries statistics; BETA is checked to have none. The time of day and the user
    // checked later are not set here.
    Stats stats;
    stats.version = 2;
    stats.modification = 17;
    stats.createdYear = 2024;
    // Day 60 of 2024 is 31 January days plus 29, hence 2024-02-29; day 365 of 1999, not a leap
    // year, becomes 12-31.
    stats.createdDay = 60;  // leap year: February 29
    stats.changedYear = 1999;
    stats.changedDay = 365;
    stats.currentLines = 40;
    stats.initialLines = 12;
    stats.modifiedLines = 3;
    w.library.members[0].stats = stats;
    return w;
}

class LibraryTest : public ExtractTest {
protected:
    // Reads the directory of a tape file, by default number 2, where these tests expect the
    // unload; the unlabeled tape test passes 1 and the PDSE test 5. EMemberData::Blocks goes with
    // the round trip expecting dataRead and per-member sizes.
    CLibrary List(std::int32_t fileNumber = 2)
    {
        const CTapeFile* file = files.ByNumber(fileNumber);
        EXPECT_NE(file, nullptr);
        return ReadLibrary(Doc(), *file, 37, nullptr, EMemberData::Blocks, nullptr);
    }
    // Extracts every member of file 2 into its own subfolder of the temporary directory, so each
    // run's files can be counted apart from another run's.
    CMemberExtractResult ExtractAll(const CMemberExtractOptions& options, const std::string& folder = "lib")
    {
        return ExtractAllMembers(Doc(), *files.ByNumber(2), options, dir.Path(folder), nullptr);
    }
};

using Param = std::tuple<Kind, Format>;
class LibraryRoundTrip : public LibraryTest, public ::testing::WithParamInterface<Param> {};

TEST_P(LibraryRoundTrip, ListsAndExtractsEveryMemberAsWritten)
{
    const auto& [kind, tapeFormat] = GetParam();
    const Written w = SampleLibrary(kind);
    // UnloadRecords builds the unload records, UnloadTape wraps them in an image of the given
    // format, and OpenTape opens it.
    OpenTape(UnloadTape(UnloadRecords(w.library), tapeFormat));
    ASSERT_TRUE(IsLibraryUnload(Doc(), *files.ByNumber(2)));
    // File 1 of the image is not the unload, so recognition must not simply accept every file.
    EXPECT_FALSE(IsLibraryUnload(Doc(), *files.ByNumber(1)));

    const CLibrary library = List();
    ASSERT_TRUE(library.ok) << library.error;
    EXPECT_TRUE(library.error.empty()) << library.error;
    // gtest evaluates the streamed message only when the check fails, so front() is reached only
    // when the list is not empty.
    EXPECT_TRUE(library.warnings.empty()) << library.warnings.front();
    EXPECT_TRUE(library.dataRead);
    // 9 is the seven members plus the two aliases.
    ASSERT_EQ(library.members.size(), 9u);
    for (const Member& m : w.library.members) {
        const CLibraryMember* member = library.ByName(m.name);
        ASSERT_NE(member, nullptr) << m.name;
        EXPECT_FALSE(member->alias);
        EXPECT_TRUE(member->whole) << m.name << ": " << member->problem;
        // The block count, the byte total of the joined blocks and the record count must all match
        // the writer; EMPTY has to come out as 0, 0 and 0 and still be whole.
        EXPECT_EQ(member->blocks, m.blocks.size()) << m.name;
        EXPECT_EQ(member->bytes, Joined(m.blocks).size()) << m.name;
        EXPECT_EQ(member->records, w.records.at(m.name).size()) << m.name;
    }
    // An alias is its own directory entry but points at ALPHA: it has the same TTR and so the same
    // size.
    for (const char* alias : {"AONE", "ZZALIAS"}) {
        const CLibraryMember* a = library.ByName(alias);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->alias);
        EXPECT_EQ(a->aliasOf, "ALPHA");
        EXPECT_EQ(a->ttr, library.ByName("ALPHA")->ttr);
        EXPECT_EQ(a->bytes, library.ByName("ALPHA")->bytes);
    }
    const CLibraryMember& alpha = *library.ByName("ALPHA");
    ASSERT_TRUE(alpha.stats.has_value());
    EXPECT_EQ(alpha.stats->version, 2);
    EXPECT_EQ(alpha.stats->modification, 17);
    EXPECT_EQ(alpha.stats->created, "2024-02-29");
    EXPECT_EQ(alpha.stats->changed, "1999-12-31 13:45:07");
    EXPECT_EQ(alpha.stats->currentLines, 40u);
    EXPECT_EQ(alpha.stats->initialLines, 12u);
    EXPECT_EQ(alpha.stats->modifiedLines, 3u);
    EXPECT_EQ(alpha.stats->user, "IBMUSER");
    EXPECT_FALSE(library.ByName("BETA")->stats.has_value());

    // Raw: every member's blocks as stored; records: the records as written.
    for (const EExtractMode mode : {EExtractMode::Raw, EExtractMode::Records}) {
        CMemberExtractOptions options;
        options.mode = mode;
        const std::string folder = mode == EExtractMode::Raw ? "raw" : "records";
        const CMemberExtractResult result = ExtractAll(options, folder);
        ASSERT_TRUE(result.ok) << result.error;
        for (const Member& m : w.library.members) {
            const std::string expected = mode == EExtractMode::Raw ? Joined(m.blocks) : Joined(w.records.at(m.name));
            EXPECT_EQ(ReadFileText(dir.Path(folder + "/" + m.name)), expected) << m.name;
            // The existence check matters for EMPTY, whose expected content is empty and which
            // must still get a file.
            EXPECT_TRUE(std::filesystem::exists(dir.Path(folder + "/" + m.name))) << m.name;
        }
        EXPECT_EQ(ReadFileText(dir.Path(folder + "/aliases.list")), "AONE\tALPHA\nZZALIAS\tALPHA\n");
        // One file per real member plus aliases.list: aliases get no files of their own, so 7 + 1
        // = 8 entries.
        EXPECT_EQ(DirectoryEntries(dir.Path(folder)).size(), w.library.members.size() + 1);
    }
}

// Runs every kind against every tape format, 3 × 5 = 15 cases.
INSTANTIATE_TEST_SUITE_P(Kinds, LibraryRoundTrip, ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kTapeFormats)));

TEST_F(LibraryTest, TextLinesInEachEbcdicPageAndOneMemberByAlias)
{
    Kind kind = kKinds[0];
    const Written w = SampleLibrary(kind);
    OpenTape(UnloadTape(UnloadRecords(w.library), Format::Aws));
    for (const int page : {37, 500, 1047}) {
        CMemberExtractOptions options;
        options.mode = EExtractMode::Text;
        options.codePage = page;
        options.stripTrailingBlanks = true;
        const std::string out = dir.Path("alpha" + std::to_string(page) + ".txt");
        // The member is asked for by its alias in lower case, so the lookup has to match names
        // without regard to case and resolve the alias to ALPHA.
        const CMemberExtractResult result = ExtractMember(Doc(), *files.ByNumber(2), "aone", options, out, nullptr);
        ASSERT_TRUE(result.ok) << result.error;
        // The padded FB records come back without their trailing blanks and with a newline each;
        // all three code pages must give this same text.
        std::string expected;
        for (int i = 0; i < 40; ++i)
            expected += "ALPHA line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7), '*') + "\n";
        EXPECT_EQ(ReadFileText(out), expected) << page;
    }
}

TEST_F(LibraryTest, RecordSpannedOverManyTapeBlocksAndDirectoryOverManyBlocks)
{
    Kind kind = kKinds[0];
    Written w = SampleLibrary(kind);
    // Thirty extra members of one 800-byte block each bring the directory to 37 members plus 2
    // aliases, the 39 checked below.
    for (int i = 0; i < 30; ++i) {
        Member m;
        m.name = "M" + std::to_string(i);
        m.blocks = {Bytes(800, static_cast<std::uint8_t>(0xC1 + i % 9))};
        w.library.members.push_back(m);
    }
    // 40 blocks of 800 bytes make a track record of 32,000 bytes, which 300-byte tape blocks split
    // into about 107 pieces.
    w.library.blocksPerTrack = 40;  // a track record of ~32 KB
    // Tape blocks of 300 bytes: every track record spans a hundred of them.
    OpenTape(UnloadTape(UnloadRecords(w.library), Format::HetZlib, 300));
    const CLibrary library = List();
    ASSERT_TRUE(library.ok) << library.error;
    EXPECT_EQ(library.members.size(), 39u);
    // Default options, and the comparison against the joined blocks shows that the defaults write
    // the stored blocks.
    const CMemberExtractResult result = ExtractAll({});
    ASSERT_TRUE(result.ok) << result.error;
    for (const Member& m : w.library.members)
        EXPECT_EQ(ReadFileText(dir.Path("lib/" + m.name)), Joined(m.blocks)) << m.name;
}

// Damage: the members read whole still come out; the others are named with
// the reason, and no file of theirs is left.
struct Damage {
    const char* name;
    // A count of unload records removed from the end before the image is built.
    int dropRecords;        // unload records cut off the end
    bool lastWithoutEnd;    // the last member has no end block
    bool middleWithoutEnd;  // GAMMA runs into DELTA
    bool strayEntry;        // an entry past the data
    std::vector<std::string> whole;
    std::vector<std::pair<std::string, std::string>> broken;  // member, words of the reason
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Each case lists the members that must still come out whole and, for each broken one, a phrase
// its reason must contain.
const Damage kDamages[] = {
    // The last track record gone: EPSILON loses its end, ZETA everything.
    {"truncated", 1, false, false, false, {"ALPHA", "BETA", "EMPTY", "GAMMA", "DELTA"},
     {{"EPSILON", "ends inside it"}, {"ZETA", "not in the unload"}}},
    {"last without end", 0, true, false, false, {"ALPHA", "BETA", "EMPTY", "GAMMA", "DELTA", "EPSILON"},
     {{"ZETA", "ends inside it"}}},
    {"middle without end", 0, false, true, false, {"ALPHA", "BETA", "EMPTY", "DELTA", "EPSILON", "ZETA"},
     {{"GAMMA", "its end is missing"}}},
    {"entry past data", 0, false, false, true, {"ALPHA", "BETA", "EMPTY", "GAMMA", "DELTA", "EPSILON", "ZETA"},
     {{"STRAY", "not in the unload (TTR 01F401)"}}},
};

class LibraryDamage : public LibraryTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(LibraryDamage, WholeMembersComeOutAndTheRestAreNamed)
{
    const Damage& d = GetParam();
    Written w = SampleLibrary(kKinds[0]);
    // The last member is ZETA, and members[3] is GAMMA, counting ALPHA, BETA, EMPTY, GAMMA from 0.
    w.library.members.back().withoutEnd = d.lastWithoutEnd;
    w.library.members[3].withoutEnd = d.middleWithoutEnd;
    if (d.strayEntry)
        w.library.strayEntries.push_back({"STRAY", 500 << 8 | 1});
    std::vector<Bytes> records = UnloadRecords(w.library);
    records.resize(records.size() - static_cast<std::size_t>(d.dropRecords));
    OpenTape(UnloadTape(records, Format::Aws));

    const CMemberExtractResult result = ExtractAll({});
    // The run as a whole fails while error stays empty: the failure is reported per member, not as
    // one error for the run.
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.empty()) << result.error;
    for (const std::string& name : d.whole) {
        const Member& m = *std::find_if(w.library.members.begin(), w.library.members.end(),
                                        [&](const Member& x) { return x.name == name; });
        EXPECT_EQ(ReadFileText(dir.Path("lib/" + name)), Joined(m.blocks)) << name;
        EXPECT_TRUE(result.library.ByName(name)->whole) << name;
    }
    for (const auto& [name, reason] : d.broken) {
        EXPECT_FALSE(std::filesystem::exists(dir.Path("lib/" + name))) << name;
        const auto outcome = std::find_if(result.members.begin(), result.members.end(),
                                          [&](const CMemberOutcome& o) { return o.member == name; });
        ASSERT_NE(outcome, result.members.end()) << name;
        EXPECT_FALSE(outcome->written);
        EXPECT_NE(outcome->reason.find(reason), std::string::npos) << name << ": " << outcome->reason;
    }
    // Only the whole members' files, the alias list, and nothing half written.
    EXPECT_EQ(DirectoryEntries(dir.Path("lib")).size(), d.whole.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LibraryDamage, ::testing::ValuesIn(kDamages));

TEST_F(LibraryTest, ImageCutInsideTheUnload)
{
    const Written w = SampleLibrary(kKinds[0]);
    Image image = UnloadTape(UnloadRecords(w.library), Format::Aws, 1000);
    // Cutting two thirds of the way into the bytes leaves ALPHA, near the start, whole and ZETA,
    // at the end, broken; the listing still succeeds but its error notes the image ending.
    image.CutAt(image.bytes.size() * 2 / 3);
    OpenTape(image);
    const CLibrary library = List();
    ASSERT_TRUE(library.ok);
    EXPECT_NE(library.error.find("image ends"), std::string::npos) << library.error;
    EXPECT_TRUE(library.ByName("ALPHA")->whole);
    EXPECT_FALSE(library.ByName("ZETA")->whole);
    EXPECT_NE(library.ByName("ZETA")->problem.find("the unload ends"), std::string::npos);
}

TEST_F(LibraryTest, NotALibraryAndPdseAreSaidPlainly)
{
    Written w = SampleLibrary(kKinds[0]);
    // The same library is written in PDSE form: it can be listed, but data is not read and
    // extraction is refused.
    w.library.pdse = true;
    TapePlan plan(Format::Aws);
    // VOL1 and then two data sets; the tests read the plain one as file 2 and the PDSE as file 5.
    plan.Vol1("VOL001").DataSet("PLAIN", {RecordFormat::VBS, 100, 200}, {Bytes(50, 0xC1), Bytes(60, 0xC2)});
    plan.DataSet("PDSE.LIB", {RecordFormat::VBS, 3000, 1000}, UnloadRecords(w.library));
    OpenTape(Build(plan));
    const CLibrary plain = List(2);
    EXPECT_FALSE(plain.ok);
    EXPECT_NE(plain.error.find("no unloaded library"), std::string::npos) << plain.error;

    const CLibrary pdse = List(5);
    ASSERT_TRUE(pdse.ok) << pdse.error;
    EXPECT_EQ(pdse.kind, ELibraryKind::Pdse);
    EXPECT_FALSE(pdse.dataRead);
    EXPECT_EQ(pdse.members.size(), 9u);
    const CMemberExtractResult one = ExtractMember(Doc(), *files.ByNumber(5), "ALPHA", {}, dir.Path("a"), nullptr);
    EXPECT_FALSE(one.ok);
    EXPECT_NE(one.error.find("PDSE"), std::string::npos) << one.error;
    // A refused extraction must not create its output file.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("a")));
}

TEST_F(LibraryTest, ExistingFilesAreKeptUnlessReplacing)
{
    const Written w = SampleLibrary(kKinds[0]);
    OpenTape(UnloadTape(UnloadRecords(w.library), Format::Aws));
    std::filesystem::create_directories(dir.Path("lib"));
    dir.Write("lib/BETA", std::vector<std::uint8_t>{'k', 'e', 'e', 'p'});
    // An existing BETA stays untouched and the run reports failure, yet the other members, ALPHA
    // among them, are still written.
    CMemberExtractResult kept = ExtractAll({});
    EXPECT_FALSE(kept.ok);
    EXPECT_EQ(ReadFileText(dir.Path("lib/BETA")), "keep");
    EXPECT_EQ(ReadFileText(dir.Path("lib/ALPHA")), Joined(w.library.members[0].blocks));
    CMemberExtractOptions force;
    force.replaceExisting = true;
    const CMemberExtractResult replaced = ExtractAll(force);
    EXPECT_TRUE(replaced.ok) << replaced.error;
    EXPECT_EQ(ReadFileText(dir.Path("lib/BETA")), Joined(w.library.members[1].blocks));
    // Never onto the image.
    const CMemberExtractResult onto = ExtractMember(Doc(), *files.ByNumber(2), "BETA", force, ImagePath(), nullptr);
    EXPECT_FALSE(onto.ok);
    EXPECT_NE(onto.error.find("tape image itself"), std::string::npos) << onto.error;
}

TEST(MemberFileName, StaysInTheFolder)
{
    const std::pair<std::string, std::string> cases[] = {
        {"PLAIN", "PLAIN"}, {"A/B", "A_B"}, {"..", "_."}, {".X", "_X"}, {"A\\B", "A_B"}, {std::string("A\x01"), "A_"}, {"", "_"}};
    for (const auto& [name, expected] : cases) {
        CLibraryMember member;
        member.name = name;
        EXPECT_EQ(MemberFileName(member, ""), expected) << name;
    }
}

}  // namespace

namespace {

TEST_F(LibraryTest, OneMemberLinesForAViewer)
{
    Written w = SampleLibrary(kKinds[1]);  // VB
    // VB records in 100-byte tape blocks compressed with bzip2, read by the alias ZZALIAS; VB
    // lines carry no padding to strip.
    OpenTape(UnloadTape(UnloadRecords(w.library), Format::HetBzip2, 100));
    std::vector<std::string> lines;
    const CMemberReadResult read = ReadMemberLines(Doc(), *files.ByNumber(2), "ZZALIAS", 37, false,
                                                   [&](std::string_view line) {
                                                       lines.emplace_back(line);
                                                       return true;
                                                   },
                                                   nullptr);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[8], "ALPHA line 8*");

    const CMemberReadResult missing = ReadMemberLines(Doc(), *files.ByNumber(2), "NOPE", 37, false,
                                                      [](std::string_view) { return true; }, nullptr);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "the library has no member NOPE");

}

TEST_F(LibraryTest, CancelLeavesOnlyWholeMembers)
{
    Written w = SampleLibrary(kKinds[0]);
    for (int i = 0; i < 30; ++i) {
        Member m;
        m.name = "M" + std::to_string(i);
        // 30 members of 100 blocks of 800 bytes each, 2.4 million bytes, in 64-byte tape blocks,
        // so a cancel lands well before the end.
        m.blocks.assign(100, Bytes(800, static_cast<std::uint8_t>(0xC1 + i % 9)));  // 3 MB in all
        w.library.members.push_back(m);
    }
    OpenTape(UnloadTape(UnloadRecords(w.library), Format::Aws, 64));
    // Cancel at the first poll, a megabyte of blocks in.
    docfix::RecordingProgressFactory factory;
    factory.log.cancelAtPoll = 1;
    const std::unique_ptr<CProgressJob> job = factory.Open("members");
    const CMemberExtractResult cancelled = ExtractAllMembers(Doc(), *files.ByNumber(2), {}, dir.Path("c"), job.get());
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.ok);
    // Cancelled at the first poll, the extraction must not poll again.
    EXPECT_EQ(factory.log.polls, 1);
    const std::vector<std::string> entries = DirectoryEntries(dir.Path("c"));
    EXPECT_LT(entries.size(), w.library.members.size());
    // Every file left must be a member written completely; since each entry must name a member,
    // aliases.list must not be written after a cancel.
    for (const std::string& entry : entries) {
        const auto m = std::find_if(w.library.members.begin(), w.library.members.end(),
                                    [&](const Member& x) { return x.name == entry; });
        ASSERT_NE(m, w.library.members.end()) << entry;
        EXPECT_EQ(ReadFileText(dir.Path("c/" + entry)), Joined(m->blocks)) << entry;
    }
}

}  // namespace

namespace {

// No labels: the first block's COPYR1 alone says what the file holds.
TEST_F(LibraryTest, UnlabeledTapeIsKnownByItsFirstBlock)
{
    const Written w = SampleLibrary(kKinds[2]);  // U
    const std::vector<Bytes> records = UnloadRecords(w.library);
    TapePlan plan(Format::BtZlib);
    // Without labels the unload is tape file 1, followed by two tapemarks.
    plan.Records({RecordFormat::VBS, 32760, 500}, records).TapeMark().TapeMark();
    OpenTape(Build(plan));
    ASSERT_TRUE(IsLibraryUnload(Doc(), *files.ByNumber(1)));
    const CLibrary library = List(1);
    ASSERT_TRUE(library.ok) << library.error;
    // With RECFM U the library is reported as a program library.
    EXPECT_TRUE(library.programLibrary);  // RECFM U: a load library as far as COPYR1 tells
    EXPECT_EQ(library.members.size(), 9u);
    const CMemberExtractResult result = ExtractAllMembers(Doc(), *files.ByNumber(1), {}, dir.Path("u"), nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    for (const Member& m : w.library.members)
        EXPECT_EQ(ReadFileText(dir.Path("u/" + m.name)), Joined(m.blocks)) << m.name;
}

}  // namespace

// Ordavis64 --members and --extract --member / --all-members as scripts run
// them: the list for people and for programs (read back by Qt's JSON
// parser), the members' bytes, exit statuses and no output left behind.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tests/common/ProgramRun.h"
#include "tests/common/TempDir.h"
#include "tests/tape/members/UnloadWriter.h"

using namespace unloadtest;

namespace {

// Returns the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Concatenates a member's blocks, which is the exact content an extract without --text is expected
// to write.
std::string Joined(const std::vector<Bytes>& blocks)
{
    std::string out;
    for (const Bytes& b : blocks)
        out.append(b.begin(), b.end());
    return out;
}

// SetUp writes a tape whose file 2 is an unloaded library; Run starts the built program with the
// temporary folder as both of its directory arguments, so every output lands inside it.
class MembersProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both members hold two 80-character records built with MemberBlocks(FB, 80, 800), padded
        // with blanks and encoded with Ebcdic.
        library.recfm = 0x90;
        for (const auto& [name, text] : {std::pair{"README", "HELLO"}, std::pair{"JOB", "RUN"}}) {
            Member m;
            m.name = name;
            std::string line = text;
            line.resize(80, ' ');
            m.blocks = MemberBlocks(tapebuild::RecordFormat::FB, 80, 800, {Ebcdic(line), Ebcdic(line)});
            library.members.push_back(m);
        }
        // INFO names README's data; README also gets default Stats, which the listing shows as
        // version, dates, counts and user.
        library.members[0].aliases = {"INFO"};
        library.members[0].stats = Stats{};
        // A directory entry that has no member data: 400 << 8 | 1 is 0x19001, which the text
        // listing prints as 019001.
        library.strayEntries.push_back({"LOST", 400 << 8 | 1});
        path = dir.Write("tape.het", UnloadTape(UnloadRecords(library), tapebuild::Format::HetZlib).bytes);
    }
    CProgramOutcome Run(const std::vector<std::string>& args)
    {
        return RunProgram(ORDAVIS64_PATH, args, dir.Path(""), dir.Path(""));
    }
    TempDir dir;
    Library library;
    std::string path;
};

TEST_F(MembersProgramTest, ListsForPeopleAndPrograms)
{
    // The first numeric argument selects the tape file; file 2 holds the library, and file 1 is
    // turned down with status 4 further on.
    const CProgramOutcome text = Run({"--members", "2", path});
    ASSERT_EQ(text.status, 0) << text.err;
    // Text rows are tab-separated; an alias row names its target in the second column.
    EXPECT_NE(text.out.find("INFO\tREADME\t"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("01.00\t2024-02-29\t2025-01-01 13:45:07\t0\t0\tIBMUSER\t\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("LOST\t\t019001\t\t\t"), std::string::npos) << text.out;

    const CProgramOutcome json = Run({"--members", "--json", "2", path});
    ASSERT_EQ(json.status, 0) << json.err;
    std::istringstream lines(json.out);
    std::string line;
    std::vector<QJsonObject> objects;
    while (std::getline(lines, line)) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        objects.push_back(doc.object());
    }
    // One header object plus the four directory names: two members, one alias and the stray entry.
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[0]["type"].toString(), "members");
    EXPECT_EQ(objects[0]["version"].toInt(), 1);
    EXPECT_EQ(objects[0]["recfm"].toString(), "FB");
    EXPECT_EQ(objects[0]["members"].toInt(), 4);
    // Name order: INFO, JOB, LOST, README.
    EXPECT_EQ(objects[1]["aliasOf"].toString(), "README");
    // JOB: 2 records of 80 bytes, so 160 bytes.
    EXPECT_EQ(objects[2]["records"].toInt(), 2);
    EXPECT_EQ(objects[2]["bytes"].toInt(), 160);
    // LOST has no data, so its record count is null and it is not reported as whole.
    EXPECT_TRUE(objects[3]["records"].isNull());
    EXPECT_FALSE(objects[3]["whole"].toBool());
    EXPECT_EQ(objects[4]["stats"].toObject()["user"].toString(), "IBMUSER");

    const CProgramOutcome notLibrary = Run({"--members", "1", path});
    EXPECT_EQ(notLibrary.status, 4);
    EXPECT_NE(notLibrary.err.find("no unloaded library"), std::string::npos) << notLibrary.err;
}

TEST_F(MembersProgramTest, ExtractsOneByAliasAndAllIntoAFolder)
{
    // --text converts the EBCDIC records and --strip drops their trailing blanks, so each 80-byte
    // record comes out as HELLO and a newline; "-o -" sends it to standard output.
    const CProgramOutcome one = Run({"--extract", "2", path, "--member", "INFO", "--text", "--strip", "-o", "-"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "HELLO\nHELLO\n");

    const std::string out = dir.Path("job.bin");
    // Without --text the output is the member's blocks byte for byte.
    EXPECT_EQ(Run({"--extract", "2", path, "--member", "JOB", "-o", out}).status, 0);
    EXPECT_EQ(ReadText(out), Joined(library.members[1].blocks));
    // Not replaced unasked; replaced with --force.
    dir.Write("job.bin", std::string("mine"));
    const CProgramOutcome again = Run({"--extract", "2", path, "--member", "JOB", "-o", out});
    EXPECT_EQ(again.status, 4);
    EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
    EXPECT_EQ(ReadText(out), "mine");
    EXPECT_EQ(Run({"--extract", "2", path, "--member", "JOB", "-o", out, "--force"}).status, 0);
    EXPECT_EQ(ReadText(out), Joined(library.members[1].blocks));

    // An unknown member fails with status 4 and creates no output file.
    const CProgramOutcome missing = Run({"--extract", "2", path, "--member", "NONE", "-o", dir.Path("none")});
    EXPECT_EQ(missing.status, 4);
    EXPECT_NE(missing.err.find("no member NONE"), std::string::npos) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("none")));

    // LOST has no data: the others come out, LOST is named, the status says so.
    const CProgramOutcome all = Run({"--extract", "2", path, "--all-members", dir.Path("lib")});
    // One member failing makes the status 4 even though the others are written; aliases.list
    // records each alias with its target, tab-separated.
    EXPECT_EQ(all.status, 4);
    EXPECT_NE(all.err.find("LOST: not written, its data is not in the unload"), std::string::npos) << all.err;
    EXPECT_EQ(ReadText(dir.Path("lib/README")), Joined(library.members[0].blocks));
    EXPECT_EQ(ReadText(dir.Path("lib/JOB")), Joined(library.members[1].blocks));
    EXPECT_EQ(ReadText(dir.Path("lib/aliases.list")), "INFO\tREADME\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("lib/LOST")));
}

// Parses each line of a command's output as JSON; unlike the headless test it does not check that
// the value is an object, so a non-object line becomes an empty QJsonObject.
std::vector<QJsonObject> JsonLines(const std::string& text)
{
    std::vector<QJsonObject> objects;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        objects.push_back(doc.object());
    }
    return objects;
}

TEST_F(MembersProgramTest, ExtractReportsEachOutputAsJson)
{
    const CProgramOutcome all = Run({"--extract", "2", path, "--all-members", dir.Path("lib"), "--json"});
    EXPECT_EQ(all.status, 4);
    const std::vector<QJsonObject> lines = JsonLines(all.out);
    // The objects are keyed by member name, so the checks below do not depend on the order the
    // lines come in.
    ASSERT_EQ(lines.size(), 4u) << all.out;  // JOB, README, LOST, aliases.list
    std::map<QString, QJsonObject> byMember;
    for (const QJsonObject& o : lines) {
        EXPECT_EQ(o["type"].toString(), "extract");
        EXPECT_EQ(o["version"].toInt(), 1);
        EXPECT_EQ(o["file"].toInt(), 2);
        EXPECT_EQ(o["dataSet"].toString(), "MY.LIB");
        // The aliases.list line has a null member, so it is stored under "(aliases)".
        byMember[o["member"].isNull() ? QString("(aliases)") : o["member"].toString()] = o;
    }
    EXPECT_TRUE(byMember["JOB"]["written"].toBool());
    EXPECT_EQ(byMember["JOB"]["bytes"].toInt(), 160);
    EXPECT_EQ(byMember["JOB"]["records"].toInt(), 2);
    EXPECT_TRUE(byMember["JOB"]["error"].isNull());
    EXPECT_FALSE(byMember["LOST"]["written"].toBool());
    EXPECT_TRUE(byMember["LOST"]["error"].toString().contains("not in the unload"));
    EXPECT_TRUE(byMember["(aliases)"]["output"].toString().endsWith("aliases.list"));

    const std::string out = dir.Path("file2");
    // Without --member the whole tape file is extracted: one line with a null member and bytes
    // equal to the file written.
    const CProgramOutcome whole = Run({"--extract", "2", path, "-o", out, "--json"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::vector<QJsonObject> one = JsonLines(whole.out);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0]["member"].isNull());
    EXPECT_EQ(one[0]["bytes"].toInteger(), static_cast<qint64>(std::filesystem::file_size(out)));
    EXPECT_EQ(one[0]["output"].toString().toStdString(), out);
}

TEST_F(MembersProgramTest, BadCommandLines)
{
    // Each command line mixes options that cannot go together or lacks a required part (no output,
    // no file number, JSON and data both sent to standard output); each must end with usage status
    // 2 and a message, not the status 4 of a failed run.
    const std::vector<std::vector<std::string>> lines = {
        {"--extract", "2", path, "--member", "A", "--all-members", "D"},
        {"--extract", "2", path, "--all", "D", "--member", "A"},
        {"--extract", "2", path, "--member", "A", "--records", "--recfm", "FB", "--lrecl", "80", "-o", "x"},
        {"--extract", "2", path, "--member", "A"},
        {"--members", "x", path},
        {"--members", path},
        {"--extract", "2", path, "--member", "A", "-o", "-", "--json"},
    };
    for (const auto& args : lines) {
        const CProgramOutcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 2) << args[3] << ": " << outcome.err;
        EXPECT_FALSE(outcome.err.empty());
    }
}

}  // namespace

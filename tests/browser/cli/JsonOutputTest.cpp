// --json: every report parses as JSON (read back by Qt's parser, which knows
// nothing of ours) and says what the text reports say, as numbers and
// Unicode strings.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <sstream>

#include "browser/cli/HeadlessCommands.h"
#include "tape/report/BlockListing.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;

namespace {

// Inherits dir, settings, listing, Doc(), Build and OpenAndList from listingfix::ListingTest; each
// report RunJson produces is checked against listing and Doc(), which read the same image
// in-process.
class JsonOutputTest : public listingfix::ListingTest {
protected:
    // The command's standard output, each line parsed; fails the test on
    // a status other than 0 or a line that is not a JSON object.
    std::vector<QJsonObject> RunJson(const std::vector<std::string>& args)
    {
        // Standard output and error go to temporary files so RunHeadless runs in this process; no
        // check reads the error output, and the file is only closed.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        CHeadlessStreams streams;
        streams.out = out;
        streams.err = err;
        // EXPECT rather than ASSERT: a failing status is reported, and whatever was written is
        // still parsed and returned.
        EXPECT_EQ(RunHeadless(args, settings, streams), kExitOk);
        std::string text;
        // The command leaves the file position after the last byte it wrote, so without the rewind
        // fread would see nothing.
        std::rewind(out);
        char buffer[4096];
        // Reads in 4096-byte pieces until fread returns 0, so output of any length ends up whole
        // in text.
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
            text.append(buffer, got);
        std::fclose(out);
        std::fclose(err);
        std::vector<QJsonObject> objects;
        std::istringstream lines(text);
        // Each newline-ended line is one JSON document; a line that fails to parse or is not an
        // object still adds an entry, so the callers' size checks count it.
        for (std::string line; std::getline(lines, line);) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
            EXPECT_TRUE(doc.isObject()) << line;
            objects.push_back(doc.object());
        }
        return objects;
    }
};

TEST_F(JsonOutputTest, EveryReportSaysWhatTheTextSays)
{
    // A labeled tape whose data set name holds É (byte 0xC9 in Windows-1252,
    // the page the labels are held in), a block that cannot be read, and an
    // image name with a control character and a byte that is not UTF-8.
    TapePlan plan(Format::HetZlib);
    // Two 8-byte records in one 16-byte FB block, "ONE     " then "TWO SOUP", so SOUP begins 12
    // bytes into the block.
    plan.Ascii().Vol1("VOL001").DataSet("CAF\xC9.DATA", {RecordFormat::FB, 8, 16},
                                         {EncodeText("ONE     ", Charset::Ascii), EncodeText("TWO SOUP", Charset::Ascii)});
    // After the labeled data set, an unlabeled 100-byte text block and a tape mark.
    plan.Block(100, Fill::Text).TapeMark();
    Image image = Build(plan);
    // Damages the compressed data of the last entry in image.blocks; the listing is then expected
    // to hold exactly one error row.
    image.CorruptCompressedData(static_cast<int>(image.blocks.size()) - 1);
    const std::string path = dir.Write("t\x01\xE9.het", image.bytes);
    // Opens the same bytes under another name to fill listing and Doc(), the in-process reference
    // for every check below.
    ASSERT_TRUE(OpenAndList(image, "same.het"));
    // The leading part of the path is taken as UTF-8, and the byte that is not UTF-8 is expected
    // back as the code point with the same number, QChar(0xE9).
    const QString shownPath = QString::fromUtf8(dir.Path("t\x01").c_str()) + QChar(0xE9) + QStringLiteral(".het");

    const std::vector<QJsonObject> list = RunJson({"--list", "--json", path});
    // One header object, then one object per listing row, in row order.
    ASSERT_EQ(list.size(), static_cast<std::size_t>(listing.RowCount()) + 1);
    EXPECT_EQ(list[0]["type"].toString(), "listing");
    EXPECT_EQ(list[0]["version"].toInt(), 1);
    EXPECT_EQ(list[0]["image"].toString(), shownPath);
    EXPECT_EQ(list[0]["rows"].toInt(), listing.RowCount());
    int errors = 0;
    // Object row+1 describes row; tape mark rows carry only row and type.
    for (std::int32_t row = 0; row < listing.RowCount(); ++row) {
        SCOPED_TRACE(row);
        const QJsonObject& line = list[static_cast<std::size_t>(row) + 1];
        EXPECT_EQ(line["row"].toInt(), row);
        if (listing.IsTapeMarkRow(row)) {
            EXPECT_EQ(line["type"].toString(), "tapemark");
            continue;
        }
        EXPECT_EQ(line["type"].toString(), "block");
        EXPECT_EQ(line["file"].toInt(), listing.FileNumber(row));
        EXPECT_EQ(line["block"].toInt(), listing.BlockNumber(row));
        if (listing.IsErrorRow(row)) {
            ++errors;
            // An unreadable block has no size: bytes is JSON null and error is true.
            EXPECT_TRUE(line["bytes"].isNull());
            EXPECT_TRUE(line["error"].toBool());
        } else {
            EXPECT_EQ(line["bytes"].toInt(), listing.BlockSize(row));
        }
    }
    EXPECT_EQ(errors, 1);

    const std::vector<QJsonObject> summary = RunJson({"--summary", "--json", path});
    ASSERT_EQ(summary.size(), 1u);
    const QJsonObject& s = summary[0];
    EXPECT_EQ(s["type"].toString(), "summary");
    EXPECT_EQ(s["format"].toString(), "HET");
    EXPECT_EQ(s["compression"].toString(), "ZLIB");
    EXPECT_TRUE(s["damaged"].toBool());
    EXPECT_EQ(s["volumeSerial"].toString(), "VOL001");
    EXPECT_EQ(s["logicalFiles"].toInt(), 1);
    const QJsonArray files = s["files"].toArray();
    ASSERT_EQ(files.size(), Doc().GetFileCount());
    EXPECT_TRUE(files[0].toObject()["label1"].toString().startsWith(QStringLiteral("HDR1CAF") + QChar(0xC9) + ".DATA"));
    // toInteger keeps 64-bit counts whole; the totals object must equal the sum of each file's
    // chunks.
    std::int64_t chunks = 0;
    for (const QJsonValue& file : files)
        chunks += file.toObject()["chunks"].toInteger();
    EXPECT_EQ(s["totals"].toObject()["chunks"].toInteger(), chunks);
    EXPECT_EQ(s["totals"].toObject()["files"].toInt(), Doc().GetFileCount());

    // The first tape mark ends the header labels, so the row after it is the data block holding
    // both records.
    const std::int32_t dataRow = listing.NextTapeMarkRow(0) + 1;
    const std::vector<QJsonObject> details = RunJson({"--details", "--json", std::to_string(dataRow), path});
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0]["row"].toInt(), dataRow);
    // 16 = the two 8-byte records; the block fits in one chunk, marked as both begin and end.
    EXPECT_EQ(details[0]["bytes"].toInt(), 16);
    const QJsonArray chunkList = details[0]["chunks"].toArray();
    ASSERT_EQ(chunkList.size(), 1);
    EXPECT_EQ(chunkList[0].toObject()["offset"].toInteger(), Doc().GetChunk(listing.RowChunk(dataRow))->m_nOffset);
    EXPECT_EQ(chunkList[0].toObject()["flags"].toArray(), (QJsonArray{"begin", "end", "zlib"}));

    const std::vector<QJsonObject> find = RunJson({"--find", "--json", "SOUP", path});
    ASSERT_EQ(find.size(), 2u);
    EXPECT_EQ(find[0]["type"].toString(), "find");
    EXPECT_EQ(find[0]["text"].toString(), "SOUP");
    EXPECT_EQ(find[1]["type"].toString(), "match");
    EXPECT_EQ(find[1]["row"].toInt(), dataRow);
    // 12 = the 8 bytes of "ONE     " plus the 4 of "TWO " before SOUP.
    EXPECT_EQ(find[1]["offset"].toInt(), 12);
}

}  // namespace

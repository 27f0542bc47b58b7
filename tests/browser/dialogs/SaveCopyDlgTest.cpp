// File > Save Copy As...: the dialog's choices as each format offers them, a
// copy to every format read back block for block, a damaged image salvaged
// through the window with its gap in the message (and the bytes the command
// line's salvage writes), a block that does not decompress left out or kept
// as asked, the question before a file is replaced, Cancel of the dialog and
// of the writing leaving nothing, the open image refused, and the salvage
// offered after an image with a damaged tail opens (and only then).

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "browser/dialogs/SaveCopyDlg.h"
#include "browser/frame/SaveCopyCommand.h"
#include "browser/ui/CommandIds.h"
#include "tests/browser/dialogs/DialogsFixture.h"
#include "tests/browser/frame/FrameFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TempDir.h"
#include "tests/tape/convert/ConvertFixture.h"
#include "utility/Locale.h"

namespace {

namespace tb = tapebuild;
using convertfix::TapeItem;
using dialogsfix::ModalAnswer;

std::string Number(std::uint64_t value)
{
    return ProgramLocale().FormatNumber(static_cast<std::int64_t>(value));
}

// Blocks of several sizes, one of them longer than the chunks asked for
// below, in three files.
tb::Image Sample(tb::Format format)
{
    tb::TapePlan plan(format);
    plan.Blocks(3, 800, tb::Fill::Text).Block(40000, tb::Fill::Pattern).TapeMark();
    plan.Blocks(4, 1200, tb::Fill::Random).TapeMark();
    plan.Block(65535, tb::Fill::Zeros).Block(17, tb::Fill::Pattern).TapeMark().TapeMark();
    return tb::Build(plan);
}

class SaveCopyTest : public framefix::FrameTest {
protected:
    [[nodiscard]] std::string Folder() const { return images.path().toStdString(); }
    [[nodiscard]] std::string PathOf(const std::string& name) const { return Folder() + "/" + name; }

    // Runs File > Save Copy As... with the dialog set by `set` and accepted;
    // true when the dialog took OK.
    bool SaveWith(const std::function<void(CSaveCopyDlg&)>& set)
    {
        bool accepted = false;
        ModalAnswer answer([&](QDialog& dialog) {
            auto* copy = dynamic_cast<CSaveCopyDlg*>(&dialog);
            if (copy == nullptr)
                return static_cast<int>(QDialog::Rejected);
            set(*copy);
            copy->accept();
            accepted = copy->result() == QDialog::Accepted;
            return copy->result();
        });
        EXPECT_TRUE(Frame().Execute(ID_FILE_SAVE_COPY));
        return accepted;
    }

    static void Choose(CSaveCopyDlg& dialog, const char* target, const char* compression = nullptr)
    {
        dialog.FormatCombo()->setCurrentIndex(dialog.FormatCombo()->findData(QString::fromLatin1(target)));
        if (compression != nullptr)
            dialog.CompressionCombo()->setCurrentText(QString::fromLatin1(compression));
    }
};

TEST_F(SaveCopyTest, TheMenuItemNeedsATapeAndTheDialogOffersWhatEachFormatHas)
{
    ASSERT_TRUE(Start({}));
    QAction* item = Frame().Action(ID_FILE_SAVE_COPY);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Save Copy &As...");
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(Frame().Execute(ID_FILE_SAVE_COPY));
    Quit();

    ASSERT_TRUE(StartWith(Sample(tb::Format::HetZlib), "reel.het"));
    EXPECT_TRUE(Frame().Action(ID_FILE_SAVE_COPY)->isEnabled());
    struct Case {
        const char* target;
        const char* compression;  // null: the target's only one
        bool compressionEnabled;
        int low, high, level;  // the level box's range and value; low 0: disabled
        bool chunked;
        const char* proposed;
    };
    const Case cases[] = {
        {"aws", nullptr, false, 0, 0, 0, true, "reel.aws"},
        {"het", "zlib", true, 1, 9, 6, true, "reel-copy.het"},
        {"het", "bzip2", true, 1, 9, 9, true, "reel-copy.het"},
        {"het", "none", true, 0, 0, 0, true, "reel-copy.het"},
        {"faketape", nullptr, false, 0, 0, 0, false, "reel.fkt"},
        {"simh", nullptr, false, 0, 0, 0, false, "reel.tap"},
    };
    int seen = 0;
    ModalAnswer answer([&](QDialog& dialog) {
        auto& copy = dynamic_cast<CSaveCopyDlg&>(dialog);
        ++seen;
        EXPECT_FALSE(copy.SalvageCheck()->isChecked());
        EXPECT_FALSE(copy.KeepUndecodableCheck()->isEnabled());
        copy.SalvageCheck()->setChecked(true);
        EXPECT_TRUE(copy.KeepUndecodableCheck()->isEnabled());
        EXPECT_EQ(copy.ChunkSpin()->minimum(), 1);
        EXPECT_EQ(copy.ChunkSpin()->maximum(), 65535);
        EXPECT_EQ(copy.ChunkSpin()->value(), 65535);
        for (const Case& c : cases) {
            Choose(copy, c.target, c.compression);
            const std::string why = std::string(c.target) + "/" + (c.compression ? c.compression : "-");
            EXPECT_EQ(copy.ChosenTarget().name, c.target) << why;
            EXPECT_EQ(copy.CompressionCombo()->isEnabled(), c.compressionEnabled) << why;
            EXPECT_EQ(copy.LevelSpin()->isEnabled(), c.low != 0) << why;
            if (c.low != 0) {
                EXPECT_EQ(copy.LevelSpin()->minimum(), c.low) << why;
                EXPECT_EQ(copy.LevelSpin()->maximum(), c.high) << why;
                EXPECT_EQ(copy.LevelSpin()->value(), c.level) << why;
                EXPECT_TRUE(copy.LevelNote()->text().contains(QStringLiteral("default %1").arg(c.level))) << why;
            }
            EXPECT_EQ(copy.ChunkSpin()->isEnabled(), c.chunked) << why;
            // The proposal follows the format while the user has typed no name.
            EXPECT_EQ(copy.OutputEdit()->text(), QDir(images.path()).filePath(c.proposed)) << why;
        }
        return static_cast<int>(QDialog::Rejected);
    });
    EXPECT_TRUE(Frame().Execute(ID_FILE_SAVE_COPY));
    EXPECT_EQ(seen, 1);
    // Cancelled: nothing written, nothing said.
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"reel.het"});
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SaveCopyTest, ACopyToEveryFormatReadsBackTheSameBlocks)
{
    const tb::Image image = Sample(tb::Format::HetBzip2);
    ASSERT_TRUE(StartWith(image, "reel.het"));
    const std::vector<TapeItem> planned = convertfix::PlannedItems(image);
    const std::uint64_t blocks = image.blocks.size();
    struct Case {
        const char* target;
        const char* compression;
        int level;  // 0: as proposed
        int chunk;  // 0: as proposed; else the longest chunk (stored blocks only)
        const char* output;
        const char* described;  // the format as the message names it
    };
    const Case cases[] = {
        {"aws", nullptr, 0, 1000, "copy.aws", "AWSTAPE"},
        {"het", "zlib", 1, 0, "zlib.het", "HET (zlib, level 1)"},
        {"het", "bzip2", 0, 0, "bzip2.het", "HET (bzip2, level 9)"},
        {"het", "none", 0, 30000, "stored.het", "HET (none)"},
        {"faketape", nullptr, 0, 0, "copy.fkt", "FakeTape"},
        {"simh", nullptr, 0, 0, "copy.tap", "SIMH"},
    };
    for (const Case& c : cases) {
        sink.messages.clear();
        const std::string out = PathOf(c.output);
        ASSERT_TRUE(SaveWith([&](CSaveCopyDlg& d) {
            Choose(d, c.target, c.compression);
            if (c.level != 0)
                d.LevelSpin()->setValue(c.level);
            if (c.chunk != 0)
                d.ChunkSpin()->setValue(c.chunk);
            d.OutputEdit()->setText(QString::fromStdString(out));
        })) << c.output;
        EXPECT_EQ(convertfix::ReadItems(out), planned) << c.output;
        if (c.chunk != 0) {
            const std::vector<std::uint32_t> chunks = convertfix::ChunkLengths(out);
            EXPECT_EQ(*std::max_element(chunks.begin(), chunks.end()), static_cast<std::uint32_t>(c.chunk))
                << c.output;
        }
        ASSERT_EQ(sink.messages.size(), 1u) << c.output;
        EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Information);
        EXPECT_EQ(sink.messages[0].text,
                  "Saved a copy of the tape to\n" + out + "\nas " + c.described + ": " + Number(blocks) +
                      " blocks, 4 tapemarks, " + Number(std::filesystem::file_size(out)) + " bytes.");
    }
}

// The sample on AWSTAPE with the header of block 5 (the second of the
// second file) short of its first byte: the document shows the blocks before
// it and warns; the salvage resumes after the damage and loses that block and
// the one before it, which no header proves now.
constexpr std::size_t kCutBlock = 5;

std::string DamagedBytes(const tb::Image& image, const std::string& intact)
{
    std::string bytes = intact;
    const tb::BlockLayout& block = image.blocks[kCutBlock];
    bytes.erase(image.chunks[static_cast<std::size_t>(block.firstChunk)].offset, 1);
    return bytes;
}

std::vector<TapeItem> WithoutLostBlocks(const tb::Image& image)
{
    std::vector<TapeItem> items = convertfix::PlannedItems(image);
    for (const std::size_t lost : {kCutBlock, kCutBlock - 1}) {
        const auto at = std::find(items.begin(), items.end(), TapeItem{false, image.blocks[lost].data});
        if (at != items.end())
            items.erase(at);
    }
    return items;
}

class SalvageOfferTest : public SaveCopyTest {
protected:
    std::string WriteDamaged(const tb::Image& image, const std::string& name)
    {
        const std::string path = Write(image, name);
        const std::string bytes = DamagedBytes(image, ReadFileBytes(path));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
};

TEST_F(SalvageOfferTest, ADamagedImageSalvagedThroughTheWindowKeepsWhatCanBeProven)
{
    const tb::Image image = Sample(tb::Format::Aws);
    const std::string path = WriteDamaged(image, "damaged.aws");
    const std::string damaged = ReadFileBytes(path);
    const std::string out = PathOf("salvaged.het");

    std::vector<std::string> asked;  // the message boxes, in order
    std::size_t messagesBeforeOffer = 0;
    bool salvageChecked = false;
    ModalAnswer answer([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            asked.push_back(box->objectName().toStdString() + ": " + box->text().toStdString());
            messagesBeforeOffer = sink.messages.size();
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            return static_cast<int>(QMessageBox::Yes);
        }
        auto& copy = dynamic_cast<CSaveCopyDlg&>(dialog);
        asked.push_back("Save Copy As");
        salvageChecked = copy.SalvageCheck()->isChecked();
        Choose(copy, "het", "zlib");
        copy.OutputEdit()->setText(QString::fromStdString(out));
        copy.accept();
        return copy.result();
    });
    ASSERT_TRUE(Start({path}));

    EXPECT_EQ(asked, (std::vector<std::string>{std::string(CMainFrame::kSalvageOfferName) + ": " +
                                                   CMainFrame::kSalvageOfferText,
                                               "Save Copy As"}));
    EXPECT_TRUE(salvageChecked);
    // The document's own warning came first; the offer after it.
    ASSERT_EQ(messagesBeforeOffer, 1u);
    EXPECT_NE(sink.messages[0].text.find("The tape appears to be damaged."), std::string::npos);

    const std::vector<TapeItem> expected = WithoutLostBlocks(image);
    ASSERT_EQ(expected.size(), convertfix::PlannedItems(image).size() - 2);
    EXPECT_EQ(convertfix::ReadItems(out), expected);
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[1].icon, EMessageIcon::Warning);
    const std::string& text = sink.messages[1].text;
    EXPECT_EQ(text.rfind("Salvaged the tape to\n" + out + "\nas HET (zlib, level 6): " +
                             Number(image.blocks.size() - 2) + " blocks, 4 tapemarks, ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\n\nLeft out:\ngap at image offset "), std::string::npos) << text;
    EXPECT_NE(text.find("\n\nSalvaged " + Number(image.blocks.size() - 2) + " blocks and 4 tapemarks; 1 gap, "),
              std::string::npos)
        << text;
    // The image is only read.
    EXPECT_EQ(ReadFileBytes(path), damaged);

    // The same salvage from the command line writes the same bytes (on a
    // copy: the window holds its image exclusively).
    const std::string copy = PathOf("copy.aws");
    std::filesystem::copy_file(path, copy);
    const CProgramOutcome outcome =
        RunProgram(ORDAVIS64_PATH, {"--convert", copy, "-o", PathOf("cli.het"), "--to", "het", "--salvage"},
                   Folder());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadFileBytes(PathOf("cli.het")), ReadFileBytes(out));
}

TEST_F(SalvageOfferTest, TheOfferComesForADamagedTailOnlyAndNoWritesNothing)
{
    const tb::Image image = Sample(tb::Format::Aws);
    const std::string intact = Write(image, "intact.aws");
    const std::string damaged = WriteDamaged(image, "damaged.aws");
    // A block that does not decompress is damage the listing finds, not a
    // damaged tail: it has its own warning and no offer.
    tb::TapePlan plan(tb::Format::HetZlib);
    plan.Blocks(3, 4000, tb::Fill::Text).TapeMark();
    tb::Image corrupt = tb::Build(plan);
    corrupt.CorruptCompressedData(1);
    const std::string undecodable = Write(corrupt, "undecodable.het");
    struct Case {
        const char* why;
        std::string path;
        bool atStart;  // named on the command line, else opened from the window
        int offers;
        std::size_t messages;  // the document's warnings
    };
    const Case cases[] = {
        {"intact, at start", intact, true, 0, 0},
        {"damaged, at start", damaged, true, 1, 1},
        {"undecodable block, at start", undecodable, true, 0, 1},
        {"intact, opened", intact, false, 0, 0},
        {"damaged, opened", damaged, false, 1, 1},
        {"undecodable block, opened", undecodable, false, 0, 1},
    };
    for (const Case& c : cases) {
        sink.messages.clear();
        int offers = 0;
        int others = 0;
        ModalAnswer answer([&](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (box != nullptr && box->objectName() == CMainFrame::kSalvageOfferName)
                ++offers;
            else
                ++others;
            return static_cast<int>(QMessageBox::No);
        });
        if (c.atStart) {
            ASSERT_TRUE(Start({c.path})) << c.why;
        } else {
            ASSERT_TRUE(Start({})) << c.why;
            ASSERT_TRUE(Frame().OpenDocumentFile(c.path)) << c.why;
        }
        EXPECT_EQ(offers, c.offers) << c.why;
        EXPECT_EQ(others, 0) << c.why;
        EXPECT_EQ(sink.messages.size(), c.messages) << c.why;
        Quit();
    }
    EXPECT_EQ(FolderEntries(Folder()), (std::vector<std::string>{"damaged.aws", "intact.aws", "undecodable.het"}));
}

// A block whose compressed bytes do not inflate: a salvage leaves it out,
// or with "Keep blocks..." writes it as it was stored; the rest is read back.
TEST_F(SaveCopyTest, ASalvageKeepsABlockThatDoesNotDecompressOnlyWhenAsked)
{
    tb::TapePlan plan(tb::Format::HetZlib);
    plan.Blocks(3, 4000, tb::Fill::Text).TapeMark();
    tb::Image image = tb::Build(plan);
    image.CorruptCompressedData(1);
    ASSERT_TRUE(StartWith(image, "bad.het"));
    std::vector<TapeItem> intact = convertfix::PlannedItems(image);
    intact.erase(intact.begin() + 1);
    for (const bool keep : {false, true}) {
        sink.messages.clear();
        const std::string out = PathOf(keep ? "kept.het" : "left.het");
        ASSERT_TRUE(SaveWith([&](CSaveCopyDlg& d) {
            Choose(d, "het", "zlib");
            d.SalvageCheck()->setChecked(true);
            d.KeepUndecodableCheck()->setChecked(keep);
            d.OutputEdit()->setText(QString::fromStdString(out));
        })) << keep;
        ASSERT_EQ(sink.messages.size(), 1u) << keep;
        const std::string& text = sink.messages[0].text;
        EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Warning) << keep;
        EXPECT_NE(text.find(": " + std::string(keep ? "3 blocks" : "2 blocks") + ", 1 tapemark, "), std::string::npos)
            << text;
        EXPECT_NE(text.find("; 1 block that cannot be decompressed, " + std::string(keep ? "1" : "0") +
                            " kept as stored."),
                  std::string::npos)
            << text;
        if (!keep) {
            EXPECT_EQ(convertfix::ReadItems(out), intact);
        }
    }
}

TEST_F(SaveCopyTest, AnExistingOutputIsReplacedOnlyAfterYes)
{
    const tb::Image image = Sample(tb::Format::Aws);
    ASSERT_TRUE(StartWith(image));
    const std::string out = PathOf("taken.het");
    for (const bool yes : {false, true}) {
        std::ofstream(out, std::ios::binary | std::ios::trunc) << "earlier";
        sink.messages.clear();
        QString question;
        bool defaultNo = false;
        bool accepted = false;
        ModalAnswer answer([&](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                question = box->text();
                defaultNo = box->defaultButton() == box->button(QMessageBox::No);
                return static_cast<int>(yes ? QMessageBox::Yes : QMessageBox::No);
            }
            auto& copy = dynamic_cast<CSaveCopyDlg&>(dialog);
            Choose(copy, "het");
            copy.OutputEdit()->setText(QString::fromStdString(out));
            copy.accept();
            accepted = copy.result() == QDialog::Accepted;
            // No keeps the dialog up, its name selected for another.
            if (!accepted) {
                EXPECT_EQ(copy.OutputEdit()->selectedText(), QString::fromStdString(out));
            }
            return static_cast<int>(accepted ? QDialog::Accepted : QDialog::Rejected);
        });
        ASSERT_TRUE(Frame().Execute(ID_FILE_SAVE_COPY));
        EXPECT_EQ(question, "taken.het already exists.\nDo you want to replace it?");
        EXPECT_TRUE(defaultNo);
        EXPECT_EQ(accepted, yes);
        if (yes) {
            EXPECT_EQ(convertfix::ReadItems(out), convertfix::PlannedItems(image));
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Information);
        } else {
            EXPECT_EQ(ReadFileBytes(out), "earlier");
            EXPECT_TRUE(sink.messages.empty());
        }
    }
    EXPECT_EQ(FolderEntries(Folder()), (std::vector<std::string>{"taken.het", "tape.aws"}));
}

TEST_F(SaveCopyTest, RefusedOutputsAndCancelLeaveNothingBehind)
{
    const tb::Image image = Sample(tb::Format::Aws);
    ASSERT_TRUE(StartWith(image));
    const std::string tape = PathOf("tape.aws");
    const std::string original = ReadFileBytes(tape);

    // No name: OK is refused with a message and the dialog stays up.
    sink.messages.clear();
    EXPECT_FALSE(SaveWith([](CSaveCopyDlg& d) { d.OutputEdit()->setText(QStringLiteral("  ")); }));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Enter the name of the file to write, or choose one with Browse.");

    // The open image itself: the copy refuses it in its own words, unasked.
    sink.messages.clear();
    int questions = 0;
    {
        ModalAnswer answer([&](QDialog& dialog) {
            if (qobject_cast<QMessageBox*>(&dialog) != nullptr) {
                ++questions;
                return static_cast<int>(QMessageBox::Yes);
            }
            auto& copy = dynamic_cast<CSaveCopyDlg&>(dialog);
            copy.OutputEdit()->setText(QString::fromStdString(Folder() + "/./tape.aws"));
            copy.accept();
            return copy.result();
        });
        ASSERT_TRUE(Frame().Execute(ID_FILE_SAVE_COPY));
    }
    EXPECT_EQ(questions, 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Error);
    EXPECT_NE(sink.messages[0].text.find("is the tape image itself; converting onto it would lose the tape"),
              std::string::npos)
        << sink.messages[0].text;
    EXPECT_NE(sink.messages[0].text.find("\n\nNothing was written to " + tape + "."), std::string::npos)
        << sink.messages[0].text;
    EXPECT_EQ(ReadFileBytes(tape), original);

    // Cancel in the progress of a copy and of a salvage, on a tape long
    // enough to be asked several times: no message, no file.
    Quit();
    tb::TapePlan plan(tb::Format::Aws);
    plan.Blocks(3000, 1000, tb::Fill::Text).TapeMark();
    ASSERT_TRUE(StartWith(tb::Build(plan), "long.aws"));
    for (const bool salvage : {false, true}) {
        sink.messages.clear();
        docfix::RecordingProgressFactory progress;
        progress.log.cancelAtPoll = 2;
        CSaveCopyCommand command(Doc(), sink);
        command.SetProgressFactory(&progress);
        ModalAnswer answer([&](QDialog& dialog) {
            auto& copy = dynamic_cast<CSaveCopyDlg&>(dialog);
            EXPECT_EQ(copy.SalvageCheck()->isChecked(), salvage);
            copy.OutputEdit()->setText(QString::fromStdString(PathOf("cancelled.het")));
            Choose(copy, "het");
            copy.accept();
            return copy.result();
        });
        const std::optional<CConvertResult> result = command.Run(&Frame(), salvage);
        ASSERT_TRUE(result.has_value()) << salvage;
        EXPECT_TRUE(result->cancelled) << salvage;
        EXPECT_EQ(progress.log.opened, 1) << salvage;
        EXPECT_TRUE(sink.messages.empty()) << salvage;
        EXPECT_EQ(FolderEntries(Folder()), (std::vector<std::string>{"long.aws", "tape.aws"})) << salvage;
    }
}

// The message of a salvage with many gaps lists ten and counts the rest.
TEST(SaveCopyOutcome, ASalvageListsTenNotesAndCountsTheRest)
{
    CConvertRequest request;
    request.options.target = FindConvertTarget("simh");
    request.output = "out.tap";
    request.salvage = true;
    CConvertResult result;
    result.ok = true;
    result.blocks = 1;
    result.tapeMarks = 2;
    result.bytesWritten = 100;
    CSalvageTotals totals;
    totals.gaps = 13;
    std::vector<std::string> notes;
    for (int i = 1; i <= 13; ++i)
        notes.push_back("gap " + std::to_string(i));
    const std::string text = SaveCopyOutcomeText(request, result, notes, &totals);
    EXPECT_NE(text.find("\ngap 10\n... and 3 more.\n\nSalvaged 1 block and 2 tapemarks; 13 gaps, "), std::string::npos)
        << text;
    EXPECT_EQ(text.find("gap 11"), std::string::npos) << text;

    result.ok = false;
    result.error = "out.tap: disk full";
    EXPECT_EQ(SaveCopyOutcomeText(request, result, {}, &totals),
              "Could not salvage the tape to\nout.tap:\nout.tap: disk full\n\nNothing was written to out.tap.");
}

}  // namespace

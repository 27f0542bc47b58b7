// The block data view: settings read and saved, values out of range, copying
// in both modes, and blocks shown from generated tape images.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "browser/dataview/MyHexEditView.h"
#include "browser/ui/CommandIds.h"
#include "tape/doc/OrdavisDoc.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/Recorders.h"

namespace {

// Hands out a settings store under the fixed organisation and application names, so the fixture,
// the view and every assertion read and write the same keys.
QSettings Store()
{
    return QSettings(QStringLiteral("Halvren"), QStringLiteral("Ordavis64"));
}

class DataViewTest : public ::testing::Test {
protected:
    // Empties the store and flushes it so each view starts from the defaults; without this a mode
    // or width saved by an earlier test would be read by the next test's view.
    void SetUp() override
    {
        QSettings store = Store();
        store.clear();
        store.sync();
    }

    // Builds the document on first use from the fixture's settings, sink and progress factory, so
    // a test that changes `settings` before its first Doc() or View() call changes what the
    // document is made with.
    COrdavisDoc& Doc()
    {
        if (!m_doc)
            m_doc = std::make_unique<COrdavisDoc>(settings, sink, &progress);
        return *m_doc;
    }

    // Built lazily so a test can write stored values first and the view reads them when it is
    // made; it is sized, shown and given one event pass so layout has run before anything is
    // checked.
    CMyHexEditView& View()
    {
        if (!m_view) {
            m_view = std::make_unique<CMyHexEditView>(&Doc());
            m_view->resize(800, 300);
            m_view->show();
            QApplication::processEvents();
        }
        return *m_view;
    }

    // Drops the view (which saves its settings), as at the end of a run.
    void CloseView() { m_view.reset(); }

    // Writes the image to the same file name in the temporary directory on each call and returns
    // whatever the document's open reports.
    bool Open(const tapebuild::Image& image)
    {
        const std::string path = m_dir.filePath(QStringLiteral("tape.het")).toStdString();
        image.WriteTo(path);
        return Doc().OnOpenDocument(path);
    }

    // The bytes the control holds.
    std::vector<std::uint8_t> Shown()
    {
        // Sizes the buffer to the control's data length before copying, so an empty control yields
        // an empty vector.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(View().HexEdit()->DataLength()));
        View().HexEdit()->CopyDataOut(out.data(), static_cast<std::int64_t>(out.size()));
        return out;
    }

    // Only HEF_DATA is set in the mask, so this call gives the control new data while the code
    // page, grouping and style stay as the view set them.
    void ShowText(const std::string& text)
    {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        HEXEDITFMT fmt;
        fmt.dwMask = HEF_DATA;
        fmt.pData = bytes.data();
        fmt.nDataLen = static_cast<std::int64_t>(bytes.size());
        View().HexEdit()->SetFormat(fmt);
    }

    // Protected so tests can change them before the lazily made document and view exist.
    COrdavisSettings settings;
    docfix::RecordingSink sink;
    docfix::RecordingProgressFactory progress;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<COrdavisDoc> m_doc;
    // Members are destroyed in reverse order of declaration, so the view, which was given a
    // pointer to the document, goes first.
    std::unique_ptr<CMyHexEditView> m_view;  // destroyed before the document
};

// With an empty store every setting takes its default, and the defaults reach the control's
// format; the expected face is computed the same way the view falls back when Courier New is not
// installed.
TEST_F(DataViewTest, FreshSettingsGiveTheDefaults)
{
    const CDataViewSettings& s = View().Settings();
    EXPECT_EQ(s.m_nBytesPerGroup, 4);
    EXPECT_EQ(s.m_bDynamicBPR, 1);
    EXPECT_EQ(s.m_bEBCDICMode, 1);
    EXPECT_EQ(s.m_bViewHex, 1);
    EXPECT_EQ(s.m_nTextRecLen, 80);
    EXPECT_EQ(s.m_strFontName.toStdString(), "Courier New");
    EXPECT_EQ(s.m_nFontSize, 10);

    HEXEDITFMT fmt;
    View().HexEdit()->GetFormat(fmt);
    EXPECT_EQ(fmt.nTextCP, 20924);
    EXPECT_EQ(fmt.nBytesPerGroup, 4);
    EXPECT_EQ(fmt.dwStyle, HES_BASE | HES_HEXAREA | HES_DYNAMICBPL);
    EXPECT_EQ(View().GetCaretArea(), 0);

    const QFont& font = View().HexEdit()->DisplayFont();
    EXPECT_EQ(font.pointSize(), 10);
    const QString expected = QFontDatabase::hasFamily(QStringLiteral("Courier New"))
                                 ? QStringLiteral("Courier New")
                                 : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    EXPECT_EQ(font.family().toStdString(), expected.toStdString());
}

TEST_F(DataViewTest, SettingsAreSavedAndReadBackAcrossARestart)
{
    // These three are checked before CloseView, so they must be written at the moment each change
    // is made.
    View().SetAsciiMode();
    View().SetBytesPerGroup(2);
    View().SetViewHex(false);
    EXPECT_EQ(Store().value("Settings/EBCDICMode").toInt(), 0);  // saved at each change
    EXPECT_EQ(Store().value("Settings/BytesPerGroup").toInt(), 2);
    EXPECT_EQ(Store().value("Settings/ViewHex").toInt(), 0);
    CloseView();
    // Font name, size and record length are not changed here, yet they appear in the store once
    // the view is gone, so destroying the view writes them.
    EXPECT_EQ(Store().value("Settings/DisplayFontName").toString().toStdString(), "Courier New");
    EXPECT_EQ(Store().value("Settings/DisplayFontSize").toInt(), 10);
    EXPECT_EQ(Store().value("Settings/TextRecLen").toInt(), 80);

    // The first View() call after CloseView builds a new view, which reads back what the old one
    // saved.
    const CDataViewSettings& s = View().Settings();
    EXPECT_EQ(s.m_bEBCDICMode, 0);
    EXPECT_EQ(s.m_nBytesPerGroup, 2);
    EXPECT_EQ(s.m_bViewHex, 0);
    HEXEDITFMT fmt;
    View().HexEdit()->GetFormat(fmt);
    // In ASCII mode the control's text code page is 0.
    EXPECT_EQ(fmt.nTextCP, 0);
    EXPECT_EQ(fmt.dwStyle & HES_HEXAREA, 0u);
    EXPECT_EQ(fmt.nBytesPerLine, 80);  // text only: lines of the record length
}

// With the dynamic width on, the stored line width is whatever the control chose, and it is always
// a whole number of groups.
TEST_F(DataViewTest, DynamicWidthIsSavedAsTheControlsLineWidth)
{
    View().SetBytesPerGroup(4);
    HEXEDITFMT fmt;
    View().HexEdit()->GetFormat(fmt);
    EXPECT_EQ(Store().value("Settings/BytesPerLine").toInt(), fmt.nBytesPerLine);
    EXPECT_EQ(fmt.nBytesPerLine % 4, 0);

    View().SetViewHex(false);  // with the hex area hidden it is the record length
    EXPECT_EQ(Store().value("Settings/BytesPerLine").toInt(), 80);

    View().SetBytesPerLine(24);  // a fixed width switches the dynamic width off
    EXPECT_EQ(Store().value("Settings/DynamicBPR").toInt(), 0);
    EXPECT_EQ(Store().value("Settings/BytesPerLine").toInt(), 24);
}

// One or two raw stored values, then the group, line width, record length and font size the view
// is expected to end up with after reading them.
struct StoredValue {
    const char* key;
    QVariant value;
    const char* otherKey;  // a second value written with it, or null
    QVariant otherValue;
    int group;
    int bytesPerLine;
    int recordLength;
    int fontSize;
};

// Lets gtest name a failing parameter by the keys and values it wrote.
void PrintTo(const StoredValue& c, std::ostream* os)
{
    *os << c.key << '=' << c.value.toString().toStdString();
    if (c.otherKey != nullptr)
        *os << ' ' << c.otherKey << '=' << c.otherValue.toString().toStdString();
}

class DataViewBadSettings : public DataViewTest, public ::testing::WithParamInterface<StoredValue> {};

TEST_P(DataViewBadSettings, GiveSaneValues)
{
    const StoredValue c = GetParam();
    {
        QSettings store = Store();
        store.setValue(QLatin1String(c.key), c.value);
        if (c.otherKey)
            store.setValue(QLatin1String(c.otherKey), c.otherValue);
    }
    const CDataViewSettings& s = View().Settings();
    EXPECT_EQ(s.m_nBytesPerGroup, c.group);
    // The line width is compared only when the dynamic width is off; otherwise it follows the
    // window.
    if (!s.m_bDynamicBPR) {
        EXPECT_EQ(s.m_nBytesPerLine, c.bytesPerLine);
    }
    EXPECT_EQ(s.m_nTextRecLen, c.recordLength);
    EXPECT_EQ(s.m_nFontSize, c.fontSize);

    // The control lays out and copies with them.
    ShowText(std::string(500, 'x'));
    View().SetViewHex(false);
    View().SelectAll();
    View().Copy();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied.indexOf(QStringLiteral("\r\n")), c.recordLength);
    EXPECT_EQ(copied.size(), 500 + 500 / c.recordLength * 2);
}

// Record lengths of 0, -7, 4000 and a non-number fall back to 80 while 33 is kept; groups of 0 and
// 300 fall back to 4; a group of 20 with a fixed width becomes 16; a fixed line width of 0 becomes
// 16; font sizes of 0 and 100000 fall back to 10.
INSTANTIATE_TEST_SUITE_P(
    Table, DataViewBadSettings,
    ::testing::Values(StoredValue{"Settings/TextRecLen", 0, nullptr, {}, 4, 16, 80, 10},
                      StoredValue{"Settings/TextRecLen", -7, nullptr, {}, 4, 16, 80, 10},
                      StoredValue{"Settings/TextRecLen", 4000, nullptr, {}, 4, 16, 80, 10},
                      StoredValue{"Settings/TextRecLen", QStringLiteral("abc"), nullptr, {}, 4, 16, 80, 10},
                      StoredValue{"Settings/TextRecLen", 33, nullptr, {}, 4, 16, 33, 10},
                      StoredValue{"Settings/BytesPerGroup", 0, nullptr, {}, 4, 16, 80, 10},
                      StoredValue{"Settings/BytesPerGroup", 300, nullptr, {}, 4, 16, 80, 10},
                      StoredValue{"Settings/BytesPerGroup", 20, "Settings/DynamicBPR", 0, 16, 16, 80, 10},
                      StoredValue{"Settings/BytesPerLine", 0, "Settings/DynamicBPR", 0, 4, 16, 80, 10},
                      StoredValue{"Settings/DisplayFontSize", 0, nullptr, {}, 4, 16, 80, 10},
                      StoredValue{"Settings/DisplayFontSize", 100000, nullptr, {}, 4, 16, 80, 10}));

// A group of 40 is kept even under the dynamic width; the line width is still a multiple of 40,
// and the first line still has text.
TEST_F(DataViewTest, GroupWiderThanADynamicLineStillLaysOut)
{
    Store().setValue("Settings/BytesPerGroup", 40);
    ShowText(std::string(300, 'A'));
    HEXEDITFMT fmt;
    View().HexEdit()->GetFormat(fmt);
    EXPECT_EQ(fmt.nBytesPerGroup, 40);
    EXPECT_EQ(fmt.nBytesPerLine % 40, 0);
    EXPECT_FALSE(View().HexEdit()->LineText(0).isEmpty());
}

// An unknown face is replaced on screen by the platform's fixed font at the stored size, while the
// name as written is what the view saves back.
TEST_F(DataViewTest, MissingFontFallsBackToThePlatformsFixedFont)
{
    Store().setValue("Settings/DisplayFontName", QStringLiteral("No Such Face 4711"));
    Store().setValue("Settings/DisplayFontSize", 12);
    const QFont& font = View().HexEdit()->DisplayFont();
    EXPECT_EQ(font.family().toStdString(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString());
    EXPECT_EQ(font.pointSize(), 12);
    CloseView();  // the name asked for is kept
    EXPECT_EQ(Store().value("Settings/DisplayFontName").toString().toStdString(), "No Such Face 4711");
}

TEST_F(DataViewTest, UnknownEbcdicCodePageShowsAs924)
{
    // Set before the first View() call, since the document copies nothing until Doc() first builds
    // it from these settings.
    settings.m_nDefTextCP = 12345;
    HEXEDITFMT fmt;
    View().HexEdit()->GetFormat(fmt);
    EXPECT_EQ(fmt.nTextCP, 20924);
    View().SetAsciiMode();
    // Switching back to EBCDIC applies the same substitution as when the view was first made.
    View().SetEbcdicMode();
    View().HexEdit()->GetFormat(fmt);
    EXPECT_EQ(fmt.nTextCP, 20924);
}

TEST_F(DataViewTest, EbcdicModeUsesTheProgramsCodePage)
{
    // The same two bytes show one way under code page 500 and another once ASCII mode is chosen;
    // the command also moves the check mark from the EBCDIC entry to the ASCII one.
    settings.m_nDefTextCP = 500;
    ShowText("\x5A\x4F");
    HEXEDITFMT fmt;
    View().HexEdit()->GetFormat(fmt);
    EXPECT_EQ(fmt.nTextCP, 500);
    const int col = View().HexEdit()->Layout().TextColumn(0);
    EXPECT_EQ(View().HexEdit()->LineText(0).mid(col, 2).toStdString(), "]!");
    View().HandleCommand(ID_VIEW_ASCII);
    EXPECT_EQ(View().HexEdit()->LineText(0).mid(col, 2).toStdString(), "ZO");
    EXPECT_TRUE(View().IsCommandChecked(ID_VIEW_ASCII));
    EXPECT_FALSE(View().IsCommandChecked(ID_VIEW_EBCDIC));
}

// A record length, a text length, and the pieces the copied text must be cut into.
struct CopyCase {
    int recordLength;
    int textLength;
    std::vector<int> lines;  // lengths of the pieces; a full piece ends with "\r\n"
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.textLength << " bytes in records of " << c.recordLength; }

class DataViewTextCopy : public DataViewTest, public ::testing::WithParamInterface<CopyCase> {};

// Record length and ASCII mode are stored before the view exists; the selection is made in the
// text area with the hex area hidden, which is the case in which a copy is split into records.
TEST_P(DataViewTextCopy, SplitsIntoRecordLengthLines)
{
    const CopyCase c = GetParam();
    Store().setValue("Settings/TextRecLen", c.recordLength);
    Store().setValue("Settings/EBCDICMode", 0);
    std::string text;
    // Letters cycling A to Z make a piece taken from the wrong offset show up in the comparison.
    for (int i = 0; i < c.textLength; ++i)
        text += static_cast<char>('A' + i % 26);
    ShowText(text);
    View().SetViewHex(false);
    View().HexEdit()->SetSelArea(c.textLength, 0, 1, false);  // made backwards
    View().HandleCommand(ID_EDIT_COPY);

    std::string expected;
    int at = 0;
    // Builds the expected text: for 20 bytes in records of 7 the pieces are 7, 7 and 6, so the
    // result is 7 letters, "\r\n", 7 letters, "\r\n", 6 letters, 24 characters in all.
    for (int len : c.lines) {
        expected += text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(len));
        if (len == c.recordLength)
            expected += "\r\n";
        at += len;
    }
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
}

// 200 bytes at 80 leave a partial 40 with no break; 160 is an exact multiple, so both lines end in
// "\r\n"; 5 bytes fit in one unbroken piece; a record length of 1 puts each byte on its own line.
INSTANTIATE_TEST_SUITE_P(Table, DataViewTextCopy,
                         ::testing::Values(CopyCase{80, 200, {80, 80, 40}}, CopyCase{80, 160, {80, 80}},
                                           CopyCase{80, 5, {5}}, CopyCase{1, 3, {1, 1, 1}},
                                           CopyCase{7, 20, {7, 7, 6}}));

// With the hex area shown, copying is left to the control: the hex area gives its hex digits
// grouped by four bytes, and the text area gives one character per byte, neither cut into records
// of 4.
TEST_F(DataViewTest, CopyWithTheHexAreaKeepsWhatTheControlCopied)
{
    Store().setValue("Settings/TextRecLen", 4);
    Store().setValue("Settings/DynamicBPR", 0);
    Store().setValue("Settings/BytesPerLine", 16);
    ShowText(std::string(10, '\x01'));
    View().HexEdit()->SetSelArea(0, 10, 0, false);
    View().Copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "01010101 01010101 0101");

    View().HexEdit()->SetSelArea(0, 10, 1, false);  // text area, still no split
    View().Copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "..........");
}

// With nothing selected the copy command is disabled and does nothing; once everything is selected
// it is enabled and the selected bytes come back in order.
TEST_F(DataViewTest, CopyWithNothingSelectedLeavesTheClipboard)
{
    ShowText("ABC");
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    EXPECT_FALSE(View().IsCommandEnabled(ID_EDIT_COPY));
    View().HandleCommand(ID_EDIT_COPY);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept");
    View().HandleCommand(ID_EDIT_SELECT_ALL);
    EXPECT_TRUE(View().IsCommandEnabled(ID_EDIT_COPY));
    std::unique_ptr<std::uint8_t[]> bytes;
    std::int64_t length = 0;
    ASSERT_TRUE(View().GetSelectedBytes(bytes, length));
    EXPECT_EQ(length, 3);
    EXPECT_EQ(bytes[2], 'C');
}

// In text-only mode the hex-area command puts the caret in the text area, and repeating the
// text-only command changes nothing; once the hex area is shown again the same command puts the
// caret there and is checked.
TEST_F(DataViewTest, HexAreaInTextOnlyModePutsTheCaretInTheTextArea)
{
    ShowText("ABCDEFGH");
    View().HandleCommand(ID_VIEW_TEXT_ONLY);
    EXPECT_FALSE(View().IsViewHex());
    View().HandleCommand(ID_EDIT_HEX_AREA);
    EXPECT_EQ(View().GetCaretArea(), 1);
    View().HandleCommand(ID_VIEW_TEXT_ONLY);  // already text only: nothing
    EXPECT_FALSE(View().IsViewHex());
    View().HandleCommand(ID_VIEW_SHOW_HEX);
    EXPECT_TRUE(View().IsViewHex());
    View().HandleCommand(ID_EDIT_HEX_AREA);
    EXPECT_EQ(View().GetCaretArea(), 0);
    EXPECT_TRUE(View().IsCommandChecked(ID_EDIT_HEX_AREA));
}

// A HET tape: a text block, a block over several chunks, a block whose
// stored stream is broken.
tapebuild::Image SampleTape()
{
    tapebuild::TapePlan plan(tapebuild::Format::HetZlib);
    // Three blocks, at index 0, 1 and 2 of image.blocks, which the tests below pick by position.
    plan.TextBlock("HELLO TAPE WORLD").Block(150000, tapebuild::Fill::Pattern).Block(4000, tapebuild::Fill::Text);
    plan.TapeMark();
    tapebuild::Image image = tapebuild::Build(plan);
    // Damages the stored stream of block 2, which the test of undecompressible blocks uses.
    image.CorruptCompressedData(2);
    return image;
}

// ShowBlock takes a chunk index, the block's first chunk; a block spread over several chunks is
// still shown whole, and showing a block leaves the selection collapsed at offset 0.
TEST_F(DataViewTest, ShowsBlocksOfAGeneratedTape)
{
    const tapebuild::Image image = SampleTape();
    ASSERT_TRUE(Open(image));
    EXPECT_TRUE(View().IsCommandEnabled(ID_VIEW_ASCII));

    View().ShowBlock(image.blocks[0].firstChunk);
    EXPECT_EQ(Shown(), image.blocks[0].data);
    const int col = View().HexEdit()->Layout().TextColumn(0);
    EXPECT_EQ(View().HexEdit()->LineText(0).mid(col, 5).toStdString(), "HELLO");  // EBCDIC text shown as such

    View().ShowBlock(image.blocks[1].firstChunk);
    EXPECT_EQ(Shown(), image.blocks[1].data);
    std::int64_t start = -1, end = -1;
    View().HexEdit()->GetSelRange(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

// When a block cannot be decompressed the view shows the bytes stored in the file from the chunk's
// data offset to its end; the single-chunk check makes that one chunk the whole block.
TEST_F(DataViewTest, UndecompressibleBlockShowsItsStoredBytes)
{
    const tapebuild::Image image = SampleTape();
    ASSERT_TRUE(Open(image));
    const tapebuild::BlockLayout& bad = image.blocks[2];
    const tapebuild::ChunkLayout& chunk = image.chunks[static_cast<std::size_t>(bad.firstChunk)];
    ASSERT_EQ(bad.chunkCount, 1);
    const std::vector<std::uint8_t> stored(image.bytes.begin() + static_cast<std::ptrdiff_t>(chunk.DataOffset()),
                                           image.bytes.begin() + static_cast<std::ptrdiff_t>(chunk.EndOffset()));
    View().ShowBlock(bad.firstChunk);
    EXPECT_EQ(Shown(), stored);
    EXPECT_EQ(Shown()[0], 0xFF);
    EXPECT_EQ(Shown()[1], 0xFF);
}

// Asking for a block before any tape is loaded leaves the control empty and the hex command
// disabled; -1 clears a block already shown and the view then holds no bytes.
TEST_F(DataViewTest, MinusOneAndAnEmptyDocumentShowNothing)
{
    View().ShowBlock(0);  // no tape loaded
    EXPECT_TRUE(View().HexEdit()->IsEmpty());
    EXPECT_FALSE(View().IsCommandEnabled(ID_VIEW_SHOW_HEX));

    const tapebuild::Image image = SampleTape();
    ASSERT_TRUE(Open(image));
    View().ShowBlock(image.blocks[0].firstChunk);
    EXPECT_FALSE(View().HexEdit()->IsEmpty());
    View().ShowBlock(-1);
    EXPECT_TRUE(View().HexEdit()->IsEmpty());
    EXPECT_FALSE(View().HoldsBytes());
}

// The area that has the caret is kept when another block is shown, in both directions.
TEST_F(DataViewTest, CaretStaysInTheTextAreaWhenANewBlockIsShown)
{
    const tapebuild::Image image = SampleTape();
    ASSERT_TRUE(Open(image));
    View().ShowBlock(image.blocks[0].firstChunk);
    View().SetFocusArea(1);
    View().ShowBlock(image.blocks[1].firstChunk);
    EXPECT_EQ(View().GetCaretArea(), 1);
    View().SetFocusArea(0);
    View().ShowBlock(image.blocks[0].firstChunk);
    EXPECT_EQ(View().GetCaretArea(), 0);
}

TEST_F(DataViewTest, AreaCommandsNeedTheFocusInTheView)
{
    const tapebuild::Image image = SampleTape();
    ASSERT_TRUE(Open(image));
    View().ShowBlock(image.blocks[0].firstChunk);
    // A separate window takes the focus, and waiting until it is really active keeps the disabled
    // checks from passing merely because focus never moved.
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.activateWindow();
    other.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(View().IsCommandEnabled(ID_EDIT_TEXT_AREA));
    EXPECT_FALSE(View().IsCommandEnabled(ID_EDIT_HEX_AREA));

    View().activateWindow();
    View().setFocus();  // the view hands the focus to its control
    ASSERT_TRUE(QTest::qWaitForWindowActive(&View()));
    EXPECT_TRUE(View().HexEdit()->hasFocus());
    EXPECT_TRUE(View().IsCommandEnabled(ID_EDIT_TEXT_AREA));
    EXPECT_TRUE(View().IsCommandEnabled(ID_EDIT_HEX_AREA));
    // With the hex area hidden only the text-area command stays enabled.
    View().SetViewHex(false);
    EXPECT_FALSE(View().IsCommandEnabled(ID_EDIT_HEX_AREA));
    EXPECT_TRUE(View().IsCommandEnabled(ID_EDIT_TEXT_AREA));
}

}  // namespace

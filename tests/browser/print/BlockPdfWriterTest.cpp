// Our own PDF writer against Qt's PDF printer on the same pages: each line's
// text and place on the page as poppler reads them back, the page count and
// the paper; text the Type 3 font cannot carry going to Qt's printer; a failed
// write leaving nothing behind; Print Block to a PDF file taking our writer.
// The pages are laid out in DejaVu Sans Mono (fonts-dejavu-core), so every
// machine lays them out alike.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPageLayout>
#include <QPointF>
#include <QPrinter>
#include <QSettings>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "browser/print/BlockPagePainter.h"
#include "browser/print/BlockPdfWriter.h"
#include "browser/print/BlockPrinting.h"
#include "browser/print/PdfPrint.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TempDir.h"

namespace {

// The printer font of these pages: one that scripts/install-deps.sh installs.
const QString kFontName = QStringLiteral("DejaVu Sans Mono");

struct CCase {
    const char* name;
    bool viewHex;
    int bytesPerLine;
    bool ebcdic;
    std::string path;
    std::size_t length;
    std::vector<std::string> shown;  // texts the pages must show (UTF-8)
};

// Bytes that run through every value, with the EBCDIC cent and not signs
// (0x4A, 0x5F in code page 37) near the start.
std::vector<std::uint8_t> Bytes(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    const std::uint8_t start[] = {0x4A, 0x5F, 0xC1, 0xC2, 0x4D, 0x5D, 0xE0};  // ¢ ¬ A B ( ) backslash
    for (std::size_t i = 0; i < sizeof start && i < length; ++i)
        bytes[i] = start[i];
    return bytes;
}

// A word as pdftotext -bbox places it, in points from the page's top left.
// Its left and right are where its glyphs stand; its top and bottom come
// from the font's ascent and descent as poppler reads them, which a Type 3
// font does not declare, so they differ between the two files by the same
// amount everywhere and are not compared: the glyphs' origins are.
struct CWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0;
};

// Words with the same top, left to right: a line of the page.
struct CLine {
    std::vector<CWord> words;
    [[nodiscard]] std::string Text() const
    {
        std::string text;
        for (const CWord& word : words)
            text += (text.empty() ? "" : " ") + word.text;
        return text;
    }
};

struct CPage {
    double width = 0, height = 0;
    std::vector<CLine> lines;
    std::vector<QPointF> origins;  // of every glyph drawn, top down and left to right
};

std::string Unescaped(std::string text)
{
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities)
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::char_traits<char>::length(entity), plain);
    return text;
}

// The pages of pdftotext -bbox output, each page's words gathered into lines
// by their tops (the words of a line share the font, so they share the top).
std::vector<CPage> PagesOf(const std::string& bbox)
{
    static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    static const std::regex word(R"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="[0-9.-]+">(.*)</word>)re");
    std::vector<CPage> pages;
    std::vector<std::vector<CWord>> words;
    std::istringstream in(bbox);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, page)) {
            pages.push_back({std::stod(m[1]), std::stod(m[2]), {}, {}});
            words.emplace_back();
        } else if (std::regex_search(line, m, word) && !pages.empty()) {
            words.back().push_back({Unescaped(m[4]), std::stod(m[1]), std::stod(m[2]), std::stod(m[3])});
        }
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::stable_sort(words[i].begin(), words[i].end(), [](const CWord& a, const CWord& b) { return a.yMin < b.yMin; });
        for (const CWord& w : words[i]) {
            if (pages[i].lines.empty() || w.yMin - pages[i].lines.back().words.front().yMin > 0.5)
                pages[i].lines.emplace_back();
            pages[i].lines.back().words.push_back(w);
        }
        for (CLine& l : pages[i].lines)
            std::stable_sort(l.words.begin(), l.words.end(), [](const CWord& a, const CWord& b) { return a.xMin < b.xMin; });
    }
    return pages;
}

// The origin (the start of the baseline) of every glyph of each page, as
// pdftocairo -svg places them: <use xlink:href="#glyph..." x=".." y=".."/>,
// each page in a <page> of a <pageSet> when there is more than one.
std::vector<std::vector<QPointF>> GlyphOriginsOf(const std::string& svg)
{
    static const std::regex use(R"re(<use xlink:href="#glyph[^"]*" x="([0-9.-]+)" y="([0-9.-]+)")re");
    std::vector<std::vector<QPointF>> pages;
    if (svg.find("<pageSet>") == std::string::npos)
        pages.emplace_back();
    std::istringstream in(svg);
    for (std::string line; std::getline(in, line);) {
        if (line.find("<page>") != std::string::npos)
            pages.emplace_back();
        std::smatch m;
        if (std::regex_search(line, m, use) && !pages.empty())
            pages.back().emplace_back(std::stod(m[1]), std::stod(m[2]));
    }
    for (auto& origins : pages)
        std::sort(origins.begin(), origins.end(), [](const QPointF& a, const QPointF& b) {
            return std::abs(a.y() - b.y()) > 0.5 ? a.y() < b.y() : a.x() < b.x();
        });
    return pages;
}

// How far, in points, a word or a glyph may stand from its place in the other
// file: both writers place text at the same device pixels of a 1200 dpi
// printer, so only rounding parts them (a pixel is 0.06 points).
constexpr double kTolerance = 0.1;

// Every line of own has the text and the words of the same line of qt, each
// word's left and right within kTolerance of theirs there; every glyph of
// own stands within kTolerance of the same glyph of qt; the same pages of the
// same paper.
void ExpectSamePages(const std::vector<CPage>& own, const std::vector<CPage>& qt)
{
    ASSERT_EQ(own.size(), qt.size()) << "pages";
    for (std::size_t p = 0; p < own.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_NEAR(own[p].width, qt[p].width, 0.01);
        EXPECT_NEAR(own[p].height, qt[p].height, 0.01);
        ASSERT_EQ(own[p].lines.size(), qt[p].lines.size()) << "lines";
        for (std::size_t l = 0; l < own[p].lines.size(); ++l) {
            const CLine& a = own[p].lines[l];
            const CLine& b = qt[p].lines[l];
            ASSERT_EQ(a.Text(), b.Text()) << "line " << l + 1;
            for (std::size_t w = 0; w < a.words.size(); ++w) {
                const CWord& x = a.words[w];
                const CWord& y = b.words[w];
                ASSERT_TRUE(std::abs(x.xMin - y.xMin) <= kTolerance && std::abs(x.xMax - y.xMax) <= kTolerance)
                    << "line " << l + 1 << " \"" << x.text << "\": ours from " << x.xMin << " to " << x.xMax
                    << ", Qt's from " << y.xMin << " to " << y.xMax;
            }
        }
        ASSERT_EQ(own[p].origins.size(), qt[p].origins.size()) << "glyphs";
        for (std::size_t g = 0; g < own[p].origins.size(); ++g) {
            const QPointF& x = own[p].origins[g];
            const QPointF& y = qt[p].origins[g];
            ASSERT_TRUE(std::abs(x.x() - y.x()) <= kTolerance && std::abs(x.y() - y.y()) <= kTolerance)
                << "glyph " << g + 1 << ": ours at (" << x.x() << ", " << x.y() << "), Qt's at (" << y.x() << ", "
                << y.y() << ")";
        }
    }
}

// A job laid out for landscape PDF paper, printing to file.
struct CLaidOut {
    CLaidOut(CBlockPrintJob printJob, const std::string& file, const QFont& font)
        : job(std::move(printJob)), pages(job, PdfPrinter(printer, file), font, CMargins{})
    {
    }
    static const QPrinter& PdfPrinter(QPrinter& printer, const std::string& file)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return printer;
    }

    CBlockPrintJob job;
    QPrinter printer{QPrinter::HighResolution};
    CBlockPagePainter pages;
};

class BlockPdfWriterTest : public ::testing::Test {
protected:
    CBlockPrintJob Job(const CCase& c)
    {
        CBlockPrintJob job;
        job.pathName = c.path;
        job.infoLine = "File: 1   Block: 1    Comp: none    Len: " + std::to_string(c.length) + " bytes";
        job.bytes = Bytes(c.length);
        job.format.line.viewHex = c.viewHex;
        job.format.line.bytesPerLine = c.bytesPerLine;
        job.format.ebcdic = c.ebcdic;
        job.format.ebcdicCodePage = 37;
        return job;
    }
    CProgramOutcome Run(const std::string& program, const std::vector<std::string>& args)
    {
        const CProgramOutcome outcome = RunProgram(program, args, dir.Path());
        EXPECT_EQ(outcome.status, 0) << program << ": " << outcome.err;
        return outcome;
    }
    std::string Text(const std::string& pdf) { return SqueezeBlanks(Run("/usr/bin/pdftotext", {"-layout", pdf, "-"}).out); }
    // The lines and the glyphs of each page of pdf.
    std::vector<CPage> Pages(const std::string& pdf)
    {
        std::vector<CPage> pages = PagesOf(Run("/usr/bin/pdftotext", {"-bbox", pdf, "-"}).out);
        Run("/usr/bin/pdftocairo", {"-svg", pdf, dir / "pages.svg"});
        std::ifstream svg(dir / "pages.svg");
        const std::vector<std::vector<QPointF>> origins =
            GlyphOriginsOf(std::string(std::istreambuf_iterator<char>(svg), {}));
        std::filesystem::remove(dir / "pages.svg");
        EXPECT_EQ(origins.size(), pages.size()) << "pages of " << pdf << " in pdftocairo's and pdftotext's reading";
        for (std::size_t p = 0; p < pages.size() && p < origins.size(); ++p)
            pages[p].origins = origins[p];
        return pages;
    }
    // pdfinfo's "Pages:" and "Page size:" lines.
    std::string PagesAndSize(const std::string& pdf)
    {
        std::istringstream info(Run("/usr/bin/pdfinfo", {pdf}).out);
        std::string result;
        for (std::string line; std::getline(info, line);)
            if (line.rfind("Pages:", 0) == 0 || line.rfind("Page size:", 0) == 0)
                result += line + "\n";
        return result;
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    QFont font = PrinterFont(kFontName, 10);
};

}  // namespace

TEST_F(BlockPdfWriterTest, WritesTheTextAndPagesQtsPrinterWrites)
{
    const std::string longPath = "/" + std::string(40, 'd') + "/(paren)/back\\slash/" + std::string(400, 'e') + "/tape.aws";
    const CCase cases[] = {
        {"hex, ASCII, many pages", true, 16, false, "/tapes/t.aws", 20000,
         {"Page 1 of ", "File: 1 Block: 1 Comp: none Len: 20000 bytes -- ASCII --", "\n000010 "}},
        {"text only, EBCDIC", false, 40, true, "/tapes/t.aws", 600,
         {"-- EBCDIC --", "\n000000 ¢¬AB()\\"}},
        {"path with an ellipsis", true, 8, true, longPath, 100, {"...", "/tape.aws", "\n000000 4A5FC1C2 4D5DE0"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLaidOut laid(Job(c), dir / "qt.pdf", font);
        const CBlockPagePainter& pages = laid.pages;
        QPrinter& printer = laid.printer;
        std::string error;
        ASSERT_TRUE(PrintPagesToPdfWithQt(pages, printer, 1, pages.PageCount(), error)) << error;
        ASSERT_EQ(WriteBlockPdf(pages, printer, dir / "own.pdf", 1, pages.PageCount(), error),
                  EBlockPdfResult::Written)
            << error;

        const std::vector<CPage> own = Pages(dir / "own.pdf");
        ExpectSamePages(own, Pages(dir / "qt.pdf"));
        ASSERT_EQ(own.size(), static_cast<std::size_t>(pages.PageCount()));
        std::string text;  // the first page, a line of text a line
        for (const CLine& line : own.front().lines)
            text += line.Text() + "\n";
        for (const std::string& shown : c.shown)
            EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text.substr(0, 600);
        EXPECT_EQ(PagesAndSize(dir / "own.pdf"), PagesAndSize(dir / "qt.pdf"));
        EXPECT_NE(PagesAndSize(dir / "own.pdf").find("Pages: " + std::string(10, ' ') + std::to_string(pages.PageCount()) + "\n"),
                  std::string::npos) << PagesAndSize(dir / "own.pdf");
    }
    for (const std::string& name : Files())
        EXPECT_NE(name.front(), '.') << "a temporary file was left: " << name;
}

TEST_F(BlockPdfWriterTest, APageRangeWritesThosePages)
{
    CLaidOut laid(Job({"", true, 16, false, "/t.aws", 20000, {}}), dir / "range.pdf", font);
    const CBlockPagePainter& pages = laid.pages;
    QPrinter& printer = laid.printer;
    ASSERT_GT(pages.PageCount(), 3);
    std::string error;
    ASSERT_EQ(WriteBlockPdf(pages, printer, dir / "range.pdf", 2, 3, error), EBlockPdfResult::Written) << error;
    const std::string text = Text(dir / "range.pdf");
    EXPECT_EQ(text.find("Page 1 of "), std::string::npos);
    EXPECT_NE(text.find("Page 2 of "), std::string::npos);
    EXPECT_NE(text.find("Page 3 of "), std::string::npos);
    EXPECT_NE(PagesAndSize(dir / "range.pdf").find("Pages: " + std::string(10, ' ') + "2\n"), std::string::npos);
}

TEST_F(BlockPdfWriterTest, TextBeyondLatin1GoesToQtsPrinter)
{
    CLaidOut laid(Job({"", true, 16, false, "/tapes/\xCE\xA9mega.aws", 100, {}}), dir / "omega.pdf", font);
    const CBlockPagePainter& pages = laid.pages;
    QPrinter& printer = laid.printer;
    std::string error;
    EXPECT_EQ(WriteBlockPdf(pages, printer, dir / "omega.pdf", 1, pages.PageCount(), error),
              EBlockPdfResult::Unsupported);
    EXPECT_FALSE(std::filesystem::exists(dir / "omega.pdf"));
    ASSERT_TRUE(PrintPagesToPdf(pages, printer, 1, pages.PageCount(), error)) << error;
    EXPECT_NE(Text(dir / "omega.pdf").find("/tapes/\xCE\xA9mega.aws"), std::string::npos);
}

TEST_F(BlockPdfWriterTest, AFailedWriteLeavesTheOldFileAndNothingElse)
{
    CLaidOut laid(Job({"", true, 16, false, "/t.aws", 200000, {}}), dir / "block.pdf", font);
    const CBlockPagePainter& pages = laid.pages;
    QPrinter& printer = laid.printer;
    std::string error;

    // No such directory.
    EXPECT_EQ(WriteBlockPdf(pages, printer, dir / "no/such/block.pdf", 1, pages.PageCount(), error),
              EBlockPdfResult::Failed);
    EXPECT_EQ(error, "cannot write the PDF file " + (dir / "no/such/block.pdf") +
                         ": No such file or directory");

    // A write that fails half way (a file size limit): the file already there stays.
    std::ofstream(dir / "block.pdf") << "the old file";
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{64 * 1024, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const EBlockPdfResult own = WriteBlockPdf(pages, printer, dir / "block.pdf", 1, pages.PageCount(), error);
    const std::string ownError = error;
    const bool qt = PrintPagesToPdfWithQt(pages, printer, 1, pages.PageCount(), error);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(own, EBlockPdfResult::Failed);
    EXPECT_EQ(ownError, "cannot write the PDF file " + (dir / "block.pdf") + ": File too large");
    EXPECT_FALSE(qt);
    EXPECT_EQ(error, "cannot write the PDF file " + (dir / "block.pdf"));
    std::ifstream old(dir / "block.pdf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "the old file");
    EXPECT_EQ(Files(), std::vector<std::string>{"block.pdf"});
}

TEST_F(BlockPdfWriterTest, PrintBlockToAPdfFileGoesThroughTheOwnWriter)
{
    const CBlockPrintJob job = Job({"", true, 16, false, "/tapes/t.aws", 3000, {}});
    // The printer font as Printer Font would have stored it.
    QSettings(QStringLiteral("Halvren"), QStringLiteral("Ordavis64"))
        .setValue(QStringLiteral("Settings/PrinterFontName"), kFontName);
    {
        CBlockPrinting printing;
        ASSERT_EQ(printing.Settings().m_strFontName, kFontName);
        printing.Printer().setOutputFormat(QPrinter::PdfFormat);
        printing.Printer().setOutputFileName(QString::fromStdString(dir / "dialog.pdf"));
        printing.Print(job, nullptr, true);
    }
    EXPECT_NE(Run("/usr/bin/pdffonts", {dir / "dialog.pdf"}).out.find("Type 3"), std::string::npos);
    const std::string text = Text(dir / "dialog.pdf");
    EXPECT_NE(text.find("/tapes/t.aws Page 1 of "), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("\n000000 4A5FC1C2 4D5DE0"), std::string::npos) << text.substr(0, 400);
}

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The printing's settings go to a store of this run's.
    TempDir settings;
    ::setenv("XDG_CONFIG_HOME", settings.Path().c_str(), 1);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

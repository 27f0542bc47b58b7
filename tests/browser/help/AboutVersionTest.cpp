// About and the library versions: the box's texts and links, its remembered
// placement, the menu text, and the version lines with libraries present and
// missing.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "browser/dialogs/About.h"
#include "browser/ui/CommandIds.h"
#include "browser/ui/ModalDialog.h"
#include "browser/ui/WindowPlacement.h"
#include "browser/version/DllVersions.h"
#include "browser/version/ProgramInfo.h"
#include "tests/browser/frame/FrameFixture.h"
#include "utility/Decompress.h"
#include "utility/ModuleVersion.h"

namespace {

// Splits at newlines. A trailing newline adds no empty last line, but empty lines in the middle
// are kept, and the report tests index on them.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The file the loader opens for name, links resolved, asked of the loader
// independently of the program's own loading.
std::string RealFileOf(const char* name)
{
    // If the library is already loaded, dlopen returns that same copy, so the link map names the
    // file actually in use. RTLD_LOCAL keeps its symbols out of the global scope.
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    // An empty result means the loader cannot find the name; callers assert it is not empty.
    if (handle == nullptr)
        return {};
    link_map* map = nullptr;
    std::string file;
    // RTLD_DI_LINKMAP gives the link_map whose l_name is the loaded path. realpath resolves links
    // such as libz.so.1 to the versioned file.
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) {
        char resolved[PATH_MAX];
        if (::realpath(map->l_name, resolved) != nullptr)
            file = resolved;
    }
    ::dlclose(handle);
    return file;
}

TEST(ModuleVersionTest, NumbersComeFromTheLibrarysOwnVersionText)
{
    // Parsing takes leading dot-separated numbers and stops at the first non-number, so text after
    // a comma is ignored. A fifth part is dropped. A leading letter or a part too big for 16 bits,
    // as in 70000, gives all zeros.
    struct Case {
        const char* text;
        std::array<std::uint16_t, 4> numbers;
    };
    const Case cases[] = {
        {"1.2.13", {1, 2, 13, 0}},
        {"1.0.8, 13-Jul-2019", {1, 0, 8, 0}},
        {"1.3.0.1-motley", {1, 3, 0, 1}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"2", {2, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"v1.2", {0, 0, 0, 0}},
        {"70000.1", {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CModuleVersion::FromVersionText(c.text).numbers, c.numbers) << c.text;
}

TEST(DllVersionsTest, LineLayoutHasTwoBlanksEachSide)
{
    // A line is the name, two blanks, "version", the text, two blanks, then the four numbers in
    // parentheses. An empty text leaves three blanks before the parenthesis and all zeros.
    EXPECT_EQ(LibraryVersionLine("libz.so.1", "1.2.13"), "libz.so.1  version 1.2.13  (1.2.13.0)");
    EXPECT_EQ(LibraryVersionLine("libnone.so.1", ""), "libnone.so.1  version   (0.0.0.0)");
    EXPECT_EQ(HelperVersionLine(), "Brevix64-M90a  version 1.9.0.6208");
}

TEST(DllVersionsTest, ReportNamesTheLibrariesReallyLoaded)
{
    const std::vector<std::string> lines = Lines(DllVersionReport());
    // The eight lines are: helper line, product page, blank, zlib line, zlib page, blank, bzip2
    // line, bzip2 page. On failure the whole report is printed.
    ASSERT_EQ(lines.size(), 8u) << DllVersionReport();
    EXPECT_EQ(lines[0], HelperVersionLine());
    EXPECT_EQ(lines[1], kProductWebPage);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[4], kZlibHomePage);
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[7], kBzip2HomePage);

    // zlib's file is named after its version: the text and the numbers agree.
    const std::string zlibFile = RealFileOf("libz.so.1");
    ASSERT_FALSE(zlibFile.empty());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[3], m, std::regex(R"(libz\.so\.1  version (\S+)  \((\d+)\.(\d+)\.(\d+)\.(\d+)\))")))
        << lines[3];
    EXPECT_EQ(m[1].str(), m[2].str() + "." + m[3].str() + "." + m[4].str()) << lines[3];
    EXPECT_EQ(LoadedZlibFile(), zlibFile);

    // bzip2's file is named for its interface (libbz2.so.1.0.4 holds 1.0.8):
    // the numbers are the library's own, as its text gives them.
    ASSERT_FALSE(RealFileOf("libbz2.so.1.0").empty());
    const std::string bzip2 = Get_BZIP2_DLL_Version();
    ASSERT_TRUE(std::regex_match(lines[6], m, std::regex(R"(libbz2\.so\.1\.0  version (.+)  \((\d+)\.(\d+)\.(\d+)\.0\))")))
        << lines[6];
    EXPECT_EQ(m[1].str(), bzip2);
    // rfind with position 0 tests a prefix: the bzip2 text must start with the three numbers,
    // while anything after them is allowed.
    EXPECT_EQ(bzip2.rfind(m[2].str() + "." + m[3].str() + "." + m[4].str(), 0), 0u) << lines[6];
    EXPECT_FALSE(Get_BZIP2_DLL_Version().empty());
}

TEST(DllVersionsTest, MissingLibraryShowsZerosAndNoError)
{
    // The real names are saved and restored right after the report, before any assert, so a
    // failure cannot leave later tests with missing library names.
    const std::string zlibName = ZlibLibraryName();
    const std::string bzip2Name = Bzip2LibraryName();
    SetZlibLibraryName("libz-not-installed.so.1");
    SetBzip2LibraryName("libbz2-not-installed.so.1.0");
    const std::vector<std::string> lines = Lines(DllVersionReport());
    const std::string version = ProgramVersionText("Ordavis64");
    SetZlibLibraryName(zlibName);
    SetBzip2LibraryName(bzip2Name);

    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], "libz-not-installed.so.1  version   (0.0.0.0)");
    EXPECT_EQ(lines[6], "libbz2-not-installed.so.1.0  version   (0.0.0.0)");
    // The program's version text carries the same zero line, ended by a newline.
    EXPECT_NE(version.find("libz-not-installed.so.1  version   (0.0.0.0)\n"), std::string::npos) << version;
    // And the real libraries come back once named again.
    EXPECT_TRUE(Load_ZLIB_DLL());
    EXPECT_TRUE(Load_BZIP2_DLL());
}

TEST(DllVersionsTest, VersionTextStartsWithProgramAndProduct)
{
    const std::vector<std::string> lines = Lines(ProgramVersionText("Ordavis64"));
    // Four lines: program and product, helper, then one line each for zlib and bzip2, with no web
    // pages or blank lines.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Ordavis64: Kelvane -- Version 1.9.0.6208");
    EXPECT_EQ(lines[1], HelperVersionLine());
    EXPECT_EQ(lines[2].rfind("libz.so.1  version ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("libbz2.so.1.0  version ", 0), 0u);
}

TEST(AboutTest, TextsLinksAndCaption)
{
    EXPECT_EQ(CAboutDlg::ProductText(), "Kelvane -- Version 1.9.0.6208");
    EXPECT_EQ(CAboutDlg::SupportLinkTarget(), "mailto:support@example.org?subject=Kelvane -- Version 1.9.0.6208");

    // The caption set at construction is replaced by InitDialog, as the two title checks show.
    CAboutDlg about(nullptr);
    EXPECT_EQ(about.GetHelpId(), 100);
    EXPECT_EQ(about.windowTitle(), "About Ordavis");
    ASSERT_TRUE(about.InitDialog());
    EXPECT_EQ(about.windowTitle(), "About Ordavis64");
    EXPECT_EQ(about.ProductLink(), kProductWebPage);
    EXPECT_EQ(about.SupportLink(), CAboutDlg::SupportLinkTarget());
    EXPECT_TRUE(about.Control(CAboutDlg::kProductId)->text().contains(CAboutDlg::ProductText()));
    EXPECT_TRUE(about.Control(CAboutDlg::kProductId)->text().contains(kProductWebPage));
    EXPECT_EQ(about.Control(CAboutDlg::kCopyrightId)->text(), kCopyrightLine);
    EXPECT_EQ(about.Control(CAboutDlg::kSupportLabelId)->text(), "Support contact:");
    EXPECT_TRUE(about.Control(CAboutDlg::kSupportId)->text().contains(kSupportAddress));
    EXPECT_TRUE(about.Control(CAboutDlg::kProductId)->openExternalLinks());
    // Every address is under a domain reserved for documentation until the
    // maker names real ones.
    EXPECT_NE(std::string(kProductWebPage).find("example.org"), std::string::npos);
    EXPECT_NE(std::string(kSupportAddress).find("example.org"), std::string::npos);
}

TEST(AboutTest, RemembersWhereItWasPut)
{
    // The key is removed first, so finding it later proves this dialog wrote it.
    const QString key = CWindowPlacement::SettingsKey(CAboutDlg::kPlacementName);
    QSettings().remove(key);
    {
        CAboutDlg about(nullptr);
        about.show();
        about.move(123, 145);
        // Closing the scoped dialog stores its position; the second dialog shows at that same
        // point.
        about.done(0);
    }
    EXPECT_TRUE(QSettings().contains(key));
    CAboutDlg again(nullptr);
    again.show();
    EXPECT_EQ(again.pos(), QPoint(123, 145));
    again.done(0);
}

class AboutCommandTest : public framefix::FrameTest {};

TEST_F(AboutCommandTest, AboutMenuTextAndBothCommands)
{
    ASSERT_TRUE(Start({}));
    QAction* about = Frame().Action(ID_APP_ABOUT);
    ASSERT_NE(about, nullptr);
    // The item keeps its short text until the Help menu's aboutToShow updates it.
    EXPECT_EQ(about->text(), "&About Ordavis...");
    QMenu* help = nullptr;
    for (QAction* item : Frame().menuBar()->actions())
        if (item->text() == "&Help")
            help = item->menu();
    ASSERT_NE(help, nullptr);
    emit help->aboutToShow();
    EXPECT_EQ(about->text(), "&About Ordavis64...");

    int shown = 0;
    QString caption;
    // The dialog is handed to the hook instead of a modal loop. The hook counts showings, runs
    // InitDialog so the caption is final, and returns 0 as the result.
    SetModalHook([&](QDialog& dialog) {
        ++shown;
        if (auto* box = dynamic_cast<CHelpButtonDlg*>(&dialog))
            box->InitDialog();
        caption = dialog.windowTitle();
        return 0;
    });
    EXPECT_TRUE(Frame().Execute(ID_APP_ABOUT));
    // The new hook captures nothing, so later modal dialogs no longer touch shown and caption.
    SetModalHook([](QDialog&) { return 0; });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(caption, "About Ordavis64");

    // Cleared so the single message counted is the version report, shown as information with
    // exactly the report text.
    sink.messages.clear();
    EXPECT_TRUE(Frame().Execute(ID_DLL_VERSIONS));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Information);
    EXPECT_EQ(sink.messages[0].text, DllVersionReport());
    Quit();
}

}  // namespace

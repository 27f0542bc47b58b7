// Ordavis64 and its window module: the program needs nothing of Qt beyond
// QtCore, the report commands run with no module and no display, and the
// window module is taken only from beside the program, whatever the
// environment and the current directory say.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "browser/program/WindowModule.h"
#include "tests/common/ProgramRun.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;

namespace {

const std::filesystem::path kProgram = ORDAVIS64_PATH;

using Outcome = CProgramOutcome;

// What the dynamic loader would load for file, as ldd lists it.
std::string SharedLibrariesOf(const std::string& file)
{
    const std::string command = "ldd '" + file + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string text;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

class WindowModuleTest : public ::testing::Test {
protected:
    // Runs program in cwd with the extra environment variables (see
    // RunProgram for the rest of its environment).
    Outcome Run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                const std::vector<std::pair<std::string, std::string>>& env = {})
    {
        return RunProgram(program, args, dir.Path(""), cwd, env);
    }

    // A copy of the program alone in a directory of its own.
    std::string LoneCopy()
    {
        std::filesystem::create_directories(dir.Path("lone"));
        const std::string copy = dir.Path("lone/Ordavis64");
        std::filesystem::copy_file(kProgram, copy);
        return copy;
    }

    listingfix::TempDir dir;
};

}  // namespace

TEST_F(WindowModuleTest, ProgramLoadsNoQtBeyondQtCoreWhileTheModuleDoes)
{
    const std::string program = SharedLibrariesOf(kProgram.string());
    EXPECT_NE(program.find("libQt6Core.so"), std::string::npos) << program;
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libQt6Svg", "libQt6PrintSupport", "libQt6OpenGL"})
        EXPECT_EQ(program.find(library), std::string::npos) << library << " in\n" << program;

    const std::string module = SharedLibrariesOf((kProgram.parent_path() / kWindowModuleFileName).string());
    EXPECT_NE(module.find("libQt6Widgets.so"), std::string::npos) << module;
    EXPECT_EQ(module.find("not found"), std::string::npos) << module;
}

TEST_F(WindowModuleTest, ReportCommandsRunWithNoModuleAndNoDisplay)
{
    TapePlan plan(Format::Aws);
    plan.Block(80).Block(4000).TapeMark();
    const std::string image = dir.Write("tape.aws", Build(plan).bytes);
    const std::string lone = LoneCopy();

    const Outcome summary = Run(lone, {"--summary", image}, dir.Path(""));
    EXPECT_EQ(summary.status, 0) << summary.err;
    EXPECT_EQ(summary.out.rfind("Tape Summary for uncompressed file: \"" + image + "\"...\n", 0), 0u) << summary.out;
    EXPECT_EQ(summary.err, "");
}

TEST_F(WindowModuleTest, WindowWithoutItsModuleFailsWithTheLoadersReason)
{
    const std::string lone = LoneCopy();
    const std::string expected = "Ordavis64: cannot load the window module " + dir.Path("lone/libordaviswindow.so") + ": ";

    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {dir.Path("tape.aws")}}) {
        const Outcome outcome = Run(lone, args, dir.Path(""));
        EXPECT_EQ(outcome.status, kExitNoWindowModule);
        EXPECT_EQ(outcome.err.rfind(expected, 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find("No such file or directory"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(WindowModuleTest, WindowWithoutADisplaySaysSoInsteadOfAborting)
{
    TapePlan plan(Format::Aws);
    plan.Block(80).TapeMark();
    const std::string image = dir.Write("tape.aws", Build(plan).bytes);
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {image}}) {
        const Outcome outcome = Run(kProgram.string(), args, dir.Path(""));
        EXPECT_EQ(outcome.status, kExitNoWindowModule);
        EXPECT_EQ(outcome.err, "Ordavis64: there is no display to open the window on (DISPLAY is not set); the "
                               "report commands need none: Ordavis64 --help lists them\n");
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(WindowModuleTest, NeitherTheLibraryPathNorTheCurrentDirectoryChoosesTheModule)
{
    // The real module is in the library path and in the current directory;
    // the copy must still look beside itself only.
    const std::string realBin = kProgram.parent_path().string();
    const std::string lone = LoneCopy();
    const Outcome outcome = Run(lone, {}, realBin, {{"LD_LIBRARY_PATH", realBin}, {"LD_PRELOAD", ""}});
    EXPECT_EQ(outcome.status, kExitNoWindowModule);
    EXPECT_NE(outcome.err.find(dir.Path("lone/libordaviswindow.so")), std::string::npos) << outcome.err;
}

TEST(WindowModuleLoader, FindsTheEntryPointOfTheModuleBesideTheProgram)
{
    const CWindowModule module = LoadWindowModule(kProgram.parent_path().string());
    EXPECT_NE(module.entry, nullptr) << module.error;
    EXPECT_EQ(module.path, (kProgram.parent_path() / kWindowModuleFileName).string());
    EXPECT_EQ(module.error, "");
}

TEST(WindowModuleLoader, RefusesWhatIsNotALoadableModule)
{
    listingfix::TempDir dir;
    std::filesystem::create_directories(dir.Path("garbage"));
    {
        std::ofstream garbage(dir.Path("garbage/libordaviswindow.so"));
        for (int line = 0; line < 100; ++line)
            garbage << "not a shared object\n";
    }
    std::filesystem::create_directories(dir.Path("stranger"));
    // A shared object without the entry point: the C library, under the module's name.
    Dl_info libc{};
    ASSERT_NE(::dladdr(::dlsym(RTLD_DEFAULT, "puts"), &libc), 0);
    std::filesystem::create_symlink(libc.dli_fname, dir.Path("stranger/libordaviswindow.so"));

    struct Case {
        std::string directory;
        std::string reason;  // part of the loader's text
    };
    const Case cases[] = {
        {dir.Path("empty"), "No such file or directory"},
        {dir.Path("garbage"), "invalid ELF header"},
        {dir.Path("stranger"), kWindowEntryName},
        {"relative/bin", "not an absolute path"},
    };
    for (const Case& c : cases) {
        const CWindowModule module = LoadWindowModule(c.directory);
        EXPECT_EQ(module.entry, nullptr) << c.directory;
        EXPECT_NE(module.error.find(c.reason), std::string::npos) << c.directory << ": " << module.error;
    }
}

TEST(WindowModuleLoader, ProgramDirectoryIsTheRunningExecutables)
{
    std::string error;
    const std::string directory = RunningExecutableDirectory(error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(directory, std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

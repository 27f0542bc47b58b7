/*
 * Sets up the fixture for the frame tests: each test starts a full application object in-process
 * on a tape image written into a temporary directory, then reaches its frame, list and data view.
 * SetUp wipes the application's stored settings first, so MRU entries, dialog options and
 * placements from one test do not reach the next. Start installs a beep counter on the list view
 * and pumps events. Quit closes the window, runs ExitInstance and drops the application in that
 * order, and TearDown calls it only when a test has started one.
 */
#include "tests/browser/frame/FrameFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>

namespace framefix {

SettingsDir::SettingsDir()
{
    // Both formats are redirected for user scope, so settings made either way land in the
    // temporary directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

SettingsDir::~SettingsDir() = default;

void SettingsDir::ClearAll()
{
    QSettings("Halvren", "Ordavis64").clear();
}

tapebuild::Image TwoDataSets()
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Vol1("VOL001")
        .Hdr("PAYROLL.MASTER")
        .TapeMark()
        .Blocks(3, 800, tapebuild::Fill::Text)
        .TapeMark()
        .Eof("PAYROLL.MASTER")
        .TapeMark()
        .Hdr("PAYROLL.HISTORY")
        .TapeMark()
        .Blocks(2, 400, tapebuild::Fill::Text)
        .TapeMark()
        .Eof("PAYROLL.HISTORY")
        .TapeMark()
        .TapeMark();
    return tapebuild::Build(plan);
}

tapebuild::Image BlocksOnly(int count)
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Blocks(static_cast<std::uint64_t>(count), 100, tapebuild::Fill::Pattern);
    return tapebuild::Build(plan);
}

void FrameTest::SetUp()
{
    SettingsDir::ClearAll();
    ASSERT_TRUE(images.isValid());
}

void FrameTest::TearDown()
{
    // The dialog-only tests never call Start, so m_app can be null here.
    if (m_app != nullptr)
        Quit();
}

std::string FrameTest::Write(const tapebuild::Image& image, const std::string& name)
{
    const std::string path = images.filePath(QString::fromStdString(name)).toStdString();
    image.WriteTo(path);
    return path;
}

bool FrameTest::StartWith(const tapebuild::Image& image, const std::string& name)
{
    return Start({Write(image, name)});
}

bool FrameTest::Start(const std::vector<std::string>& args)
{
    m_app = std::make_unique<COrdavisApp>(&sink);
    const bool started = m_app->InitInstance(args);
    // The beep hook needs a main frame, which InitInstance may not have made; its result is
    // returned only after pumping.
    if (m_app->MainFrame() != nullptr)
        m_app->MainFrame()->ListView()->SetBeep([this] { ++beeps; });
    Pump();
    return started;
}

void FrameTest::Quit()
{
    if (m_app->MainFrame() != nullptr)
        m_app->MainFrame()->close();
    m_app->ExitInstance();
    m_app.reset();
    Pump();
}

void FrameTest::Pump()
{
    QCoreApplication::processEvents();
    // A second pass runs events that handlers in the first pass posted.
    QCoreApplication::processEvents();
}

}  // namespace framefix

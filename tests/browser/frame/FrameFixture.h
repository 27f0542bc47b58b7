#pragma once
// A browser started in-process on tape images made by the test tape builder,
// with its messages recorded and its navigation beeps counted.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "browser/frame/MainFrm.h"
#include "browser/frame/MyListView.h"
#include "browser/frame/OrdavisApp.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/Recorders.h"

namespace framefix {

// Points every QSettings of the process at a fresh directory while it lives.
class SettingsDir {
public:
    SettingsDir();
    ~SettingsDir();
    SettingsDir(const SettingsDir&) = delete;
    SettingsDir& operator=(const SettingsDir&) = delete;
    static void ClearAll();

private:
    QTemporaryDir m_dir;
};

// Two labeled data sets on an AWSTAPE:
// row 0 VOL1, 1 HDR1, 2 HDR2, 3 TM, 4..6 data, 7 TM, 8 EOF1, 9 EOF2, 10 TM,
// 11 HDR1, 12 HDR2, 13 TM, 14..15 data, 16 TM, 17 EOF1, 18 EOF2, 19 TM, 20 TM.
[[nodiscard]] tapebuild::Image TwoDataSets();
// Blocks only, no tapemark at all.
[[nodiscard]] tapebuild::Image BlocksOnly(int count);

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the image and starts the browser with it on the command line.
    bool StartWith(const tapebuild::Image& image, const std::string& name = "tape.aws");
    // Starts the browser with these arguments.
    bool Start(const std::vector<std::string>& args);
    // Closes the window and ends the application as at program exit.
    void Quit();
    std::string Write(const tapebuild::Image& image, const std::string& name);

    [[nodiscard]] CMainFrame& Frame() const { return *m_app->MainFrame(); }
    [[nodiscard]] CMyListView& List() const { return *Frame().ListView(); }
    [[nodiscard]] CDataPane& Data() const { return *Frame().DataView(); }
    [[nodiscard]] COrdavisDoc& Doc() const { return *m_app->Document(); }
    [[nodiscard]] COrdavisApp& App() const { return *m_app; }
    // Lets pending window events run.
    static void Pump();

    docfix::RecordingSink sink;
    int beeps = 0;
    QTemporaryDir images;

private:
    std::unique_ptr<COrdavisApp> m_app;
};

}  // namespace framefix

// The widget tests run in one QApplication on the offscreen platform, with
// the settings store in a directory of their own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>

#include <cstdlib>

#include "tests/frame/FrameFixture.h"

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    // As the browser sets them, so that tests may read and seed the store first.
    QCoreApplication::setOrganizationName("Halvren");
    QCoreApplication::setApplicationName("Ordavis64");
    framefix::SettingsDir settingsDir;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The help tests run in one QApplication on the offscreen platform, with the
// settings store and the help window's cache in directories of their own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QStandardPaths>

#include <cstdlib>

#include "browser/ui/ModalDialog.h"
#include "tests/browser/frame/FrameFixture.h"

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName("Halvren");
    QCoreApplication::setApplicationName("Ordavis64");
    framefix::SettingsDir settingsDir;
    SetModalHook([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

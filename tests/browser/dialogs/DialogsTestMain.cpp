// The dialog tests run in one QApplication on the offscreen platform, with
// the settings store in a directory of their own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

#include <cstdlib>

#include "browser/ui/ModalDialog.h"
#include "tests/browser/frame/FrameFixture.h"

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName("Halvren");
    QCoreApplication::setApplicationName("Ordavis64");
    framefix::SettingsDir settingsDir;
    // Outside a ModalAnswer, a modal dialog is closed at once.
    SetModalHook([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

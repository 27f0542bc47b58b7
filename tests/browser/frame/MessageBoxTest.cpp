// The document's messages as message boxes: a file name they quote shows as
// the title bar and the recent files show it, from the file system's bytes.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "browser/ui/MessageBoxSink.h"
#include "tests/browser/frame/FrameFixture.h"

namespace framefix {
namespace {

struct NameCase {
    const char* bytes;     // as the file system holds the name
    const char* expected;  // UTF-8 of what the box shows
};

// The name's bytes, those beyond ASCII in hex: "/t/sch<E4>den.aws".
void PrintTo(const NameCase& c, std::ostream* os)
{
    static const char digits[] = "0123456789ABCDEF";
    for (const char* p = c.bytes; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x80)
            *os << *p;
        else
            *os << '<' << digits[byte >> 4] << digits[byte & 15] << '>';
    }
}

class MessageBoxNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(MessageBoxNames, TheQuotedFileNameIsDecodedOneWay)
{
    const NameCase c = GetParam();
    QString shown;
    QString caption;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        caption = box->windowTitle();
        box->accept();
    });
    CMessageBoxSink().ShowMessage(EMessageIcon::Error, "Ordavis64",
                                  std::string("Cannot open file ") + c.bytes + ".\n\nAccess is denied.");
    EXPECT_EQ(caption, "Ordavis64");
    EXPECT_EQ(shown, QString::fromUtf8((std::string("Cannot open file ") + c.expected + ".\n\nAccess is denied.").c_str()));
}

TEST(MessageBoxWidth, AShortTextStillLeavesRoomForTheCaption)
{
    int width = 0;
    int captionWidth = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->sizeHint().width();
        captionWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        box->accept();
    });
    CMessageBoxSink().ShowMessage(EMessageIcon::None, "Ordavis64", "No");
    // The title bar's buttons come on top of the caption's text.
    EXPECT_GE(width, captionWidth + 100);
}

INSTANTIATE_TEST_SUITE_P(Names, MessageBoxNames,
                         ::testing::Values(NameCase{"/t/plain.aws", "/t/plain.aws"},
                                           NameCase{"/t/sch\xC3\xA4" "den.aws", "/t/sch\xC3\xA4" "den.aws"},
                                           // Not valid in the encoding: a replacement character, not nothing.
                                           NameCase{"/t/sch\xE4" "den.aws", "/t/sch\xEF\xBF\xBD" "den.aws"}));

}  // namespace
}  // namespace framefix

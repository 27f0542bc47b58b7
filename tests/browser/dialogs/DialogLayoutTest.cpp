// The resizable dialogs on widgets: controls at their template positions,
// the Block Details layout when the dialog grows, the minimum size, the size
// grip, rules of controls that go away, and the position stored under
// WindowPositions and restored, also from bad stored values.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>

#include "browser/dialogs/About.h"
#include "browser/dialogs/BlockDetailDlg.h"
#include "browser/dialogs/GoToDlg.h"
#include "browser/dialogs/ProgDlg.h"
#include "browser/dialogs/SaveCopyDlg.h"
#include "browser/dialogs/SettingsDialog.h"
#include "browser/dialogs/TapeSummaryDlg.h"
#include "dynamicwnd/cdxCSizeIconCtrl.h"
#include "dynamicwnd/DialogTemplate.h"
#include "dynamicwnd/DlgCtrlId.h"
#include "tests/browser/dialogs/DialogsFixture.h"
#include "tests/tape/doc/Recorders.h"
#include "utility/widgets/ReportTextView.h"

namespace dialogsfix {
namespace {

// Settings group under which Block Details keeps its position; tests write and read it directly.
const char* const kBlockDetailsGroup = "WindowPositions/ID=0x00000087";

class DialogLayoutTest : public ::testing::Test {
protected:
    // Cleared so a position saved by one test does not move the next test's dialog.
    void SetUp() override { ClearSettings(); }
};

// An empty QRect when no control has the id, so a missing control fails the comparison instead of
// crashing.
QRect Geometry(const QWidget& dialog, int id)
{
    const QWidget* control = GetDlgItem(&dialog, id);
    return control != nullptr ? control->geometry() : QRect();
}

// Converts template dialog units to pixels with the dialog's own font base units, the same
// conversion the dialogs use, and returns the result as a QRect.
QRect FromUnits(const QWidget& dialog, int x, int y, int cx, int cy)
{
    const CDynRect r = DialogUnitsToPixels(x, y, cx, cy, DialogBaseUnitsOf(dialog.font()));
    return QRect(r.left, r.top, r.Width(), r.Height());
}

TEST_F(DialogLayoutTest, ControlsStandWhereTheTemplateSays)
{
    // On first use a report dialog is as wide as a report line of 90
    // columns needs; the template's layout stretches to that width.
    CBlockDetailDlg details(nullptr);
    details.InitDialog();
    // Height and minimum size come from the template's 285 by 146 units; the width may be larger,
    // in which case the edit control stretches by the difference and the buttons move by half of
    // it, staying centred.
    const CDynSize size = DialogSizeToPixels(285, 146, DialogBaseUnitsOf(details.font()));
    const int grown = details.width() - size.cx;
    EXPECT_GE(grown, 0);
    EXPECT_EQ(details.minimumSize(), QSize(size.cx, size.cy));
    EXPECT_EQ(details.height(), size.cy);
    EXPECT_EQ(Geometry(details, CReportDlg::kEditId), FromUnits(details, 7, 7, 271, 110).adjusted(0, 0, grown, 0));
    EXPECT_EQ(Geometry(details, IDOK), FromUnits(details, 62, 125, 50, 14).translated(grown / 2, 0));
    EXPECT_EQ(Geometry(details, IDHELP), FromUnits(details, 117, 125, 50, 14).translated(grown / 2, 0));
    EXPECT_EQ(Geometry(details, IDCANCEL), FromUnits(details, 172, 125, 50, 14).translated(grown / 2, 0));

    CTapeSummaryDlg summary(nullptr);
    summary.show();
    Pump();
    const CReportTextView* text = summary.Edit();
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->viewport()->width(), 90 * QFontMetrics(text->font()).horizontalAdvance(QLatin1Char('0')));
    EXPECT_EQ(Geometry(summary, CReportDlg::kEditId).topLeft(), FromUnits(summary, 7, 7, 289, 110).topLeft());
    summary.reject();

    CGoToDlg go(nullptr);
    go.InitDialog();
    // Go To gets exactly its template size.
    const CDynSize goSize = DialogSizeToPixels(205, 77, DialogBaseUnitsOf(go.font()));
    EXPECT_EQ(go.size(), QSize(goSize.cx, goSize.cy));
    EXPECT_EQ(Geometry(go, CGoToDlg::kComboId).topLeft(), FromUnits(go, 15, 22, 175, 14).topLeft());
}

// A text wider than its template rectangle in the dialog's font grows the
// control by what is missing, away from the edge the text keeps to, and never
// out of the dialog; a text that fits keeps the template's rectangle.
TEST_F(DialogLayoutTest, ATextThatRunsPastItsRectangleGrowsItsControl)
{
    const QString longText = QStringLiteral("Bytes per group, and then some more words:");
    enum Kind { Label, Check, Radio };
    enum Expect { Same, GrowsRight, GrowsLeft, GrowsBoth, StopsAtTheEdge };
    const struct {
        Kind kind;
        QString text;
        Qt::Alignment align;
        int x, cx;  // dialog units
        Expect expect;
    } cases[] = {
        {Label, QStringLiteral("Go"), Qt::AlignLeft, 10, 40, Same},
        {Label, longText, Qt::AlignLeft, 10, 20, GrowsRight},
        {Label, longText, Qt::AlignRight | Qt::AlignVCenter, 150, 20, GrowsLeft},
        {Label, longText, Qt::AlignHCenter, 100, 20, GrowsBoth},
        {Check, longText, Qt::AlignLeft, 10, 20, GrowsRight},
        {Radio, longText, Qt::AlignLeft, 10, 20, GrowsRight},
        {Label, longText, Qt::AlignLeft, 180, 15, StopsAtTheEdge},
    };
    // Each case gets a fresh dialog of 200 by 60 units, and the control's rectangle is compared
    // with the template rectangle computed the same way.
    for (const auto& c : cases) {
        QWidget dialog;
        SizeFromTemplate(&dialog, 200, 60);
        QWidget* control = nullptr;
        if (c.kind == Label) {
            auto* label = new QLabel(c.text, &dialog);
            label->setAlignment(c.align);
            control = label;
        } else if (c.kind == Check) {
            control = new QCheckBox(c.text, &dialog);
        } else {
            control = new QRadioButton(c.text, &dialog);
        }
        PlaceFromTemplate(control, 100, c.x, 10, c.cx, 8);
        const QRect placed = FromUnits(dialog, c.x, 10, c.cx, 8);
        const QRect r = control->geometry();
        const int need = control->sizeHint().width();
        // The pointer difference gives the index of the case in the table, so a failure names its
        // row.
        SCOPED_TRACE(c.text.toStdString() + " case " + std::to_string(&c - cases));
        EXPECT_EQ(r.top(), placed.top());
        EXPECT_EQ(r.height(), placed.height());
        switch (c.expect) {
        case Same:
            EXPECT_EQ(r, placed);
            break;
        case GrowsRight:
            EXPECT_EQ(r.left(), placed.left());
            EXPECT_EQ(r.width(), need);
            break;
        case GrowsLeft:
            EXPECT_EQ(r.right(), placed.right());
            EXPECT_EQ(r.width(), need);
            break;
        case GrowsBoth:
            EXPECT_LT(r.left(), placed.left());
            EXPECT_GT(r.right(), placed.right());
            EXPECT_EQ(r.width(), need);
            break;
        // The last case starts at 180 units with 15 wide in a dialog 200 wide, so the text cannot
        // fit; the control ends at the dialog's last pixel column, which is width - 1 because
        // QRect's right edge is inclusive.
        case StopsAtTheEdge:
            EXPECT_EQ(r.left(), placed.left());
            EXPECT_EQ(r.right(), dialog.width() - 1);
            EXPECT_LT(r.width(), need);
            break;
        }
    }
}

// Every label, check box and radio button of the template dialogs shows its
// whole text in the font the dialogs get here.
TEST_F(DialogLayoutTest, NoTextOfATemplateDialogIsCut)
{
    CSettingsDialog format;
    format.InitDialog();
    CGoToDlg go(nullptr);
    go.InitDialog();
    docfix::RecordingSink sink;
    CSaveCopyDlg copy(nullptr, sink, "/tmp/tape.het", true);
    copy.InitDialog();
    for (const QWidget* dialog : std::initializer_list<const QWidget*>{&format, &go, &copy}) {
        int texts = 0;
        for (const QWidget* control : dialog->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<const QLabel*>(control);
            // Only texts drawn on one line are checked: non-empty labels without word wrap, check
            // boxes and radio buttons.
            const bool oneLine = (label != nullptr && !label->wordWrap() && !label->text().isEmpty()) ||
                                 qobject_cast<const QCheckBox*>(control) != nullptr ||
                                 qobject_cast<const QRadioButton*>(control) != nullptr;
            if (!oneLine)
                continue;
            ++texts;
            EXPECT_GE(control->width(), control->sizeHint().width())
                << dialog->windowTitle().toStdString() << ": " << GetDlgCtrlID(control);
        }
        if (dialog == &format) {
            // At least 10 such texts in the settings dialog keep this check from passing on an
            // empty dialog.
            EXPECT_GE(texts, 10);
        }
    }
}

// A label keeps a gap before the fields of its row, however wide the font
// makes its text.
TEST_F(DialogLayoutTest, LabelsNeverTouchTheirFields)
{
    CSettingsDialog format;
    format.InitDialog();
    CAboutDlg about(nullptr);
    about.InitDialog();
    docfix::RecordingSink sink;
    CSaveCopyDlg copy(nullptr, sink, "/tmp/tape.het");
    copy.InitDialog();
    for (const QWidget* dialog : std::initializer_list<const QWidget*>{&format, &about, &copy}) {
        int rows = 0;
        // Only labels ending in a colon count; their fields are direct children of the dialog, not
        // group boxes, lying right of the label and overlapping its rows.
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->text().endsWith(':'))
                continue;
            // Where the label's text ends: its left edge plus the width its text needs, not its
            // geometry, which may be wider.
            const int textRight = label->x() + label->sizeHint().width();
            for (const QWidget* field : dialog->findChildren<QWidget*>()) {
                const QRect f = field->geometry();
                if (field == label || field->parentWidget() != dialog || qobject_cast<const QGroupBox*>(field) ||
                    f.x() <= label->x() || f.bottom() < label->y() || f.top() > label->geometry().bottom())
                    continue;
                ++rows;
                EXPECT_GE(f.x() - textRight, 4) << dialog->windowTitle().toStdString() << ": "
                                               << label->text().toStdString() << " and control "
                                               << GetDlgCtrlID(field);
            }
        }
        // Each dialog must yield at least one label and field pair, so an empty search cannot
        // pass.
        EXPECT_GT(rows, 0) << dialog->windowTitle().toStdString();
    }
}

TEST_F(DialogLayoutTest, GrowingBlockDetailsStretchesTheTextAndMovesTheButtons)
{
    CBlockDetailDlg dialog(nullptr);
    dialog.show();
    Pump();
    const QSize start = dialog.size();
    const QRect edit = Geometry(dialog, CReportDlg::kEditId);
    const QRect buttons[] = {Geometry(dialog, IDOK), Geometry(dialog, IDHELP), Geometry(dialog, IDCANCEL)};
    // The count of layout passes before the resize, so the later check shows the resize ran the
    // layout again.
    const int passes = dialog.LayoutPasses();

    dialog.resize(start + QSize(100, 40));
    Pump();
    ASSERT_EQ(dialog.size(), start + QSize(100, 40));
    EXPECT_GT(dialog.LayoutPasses(), passes);
    // Growing by 100 by 40 stretches the text by the whole change and moves each button by half
    // the width change, 50, and the whole height change, 40.
    EXPECT_EQ(Geometry(dialog, CReportDlg::kEditId), edit.adjusted(0, 0, 100, 40));
    const int ids[] = {IDOK, IDHELP, IDCANCEL};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Geometry(dialog, ids[i]), buttons[i].translated(50, 40)) << "button " << ids[i];

    // An odd change: the buttons follow half of it, rounded toward zero.
    dialog.resize(start + QSize(7, 0));
    Pump();
    EXPECT_EQ(Geometry(dialog, IDOK), buttons[0].translated(3, 0));
    EXPECT_EQ(Geometry(dialog, CReportDlg::kEditId), edit.adjusted(0, 0, 7, 0));

    // Back to the start: everything where it began.
    dialog.resize(start);
    Pump();
    EXPECT_EQ(Geometry(dialog, CReportDlg::kEditId), edit);
    EXPECT_EQ(Geometry(dialog, IDCANCEL), buttons[2]);
    dialog.reject();
}

// The minimum height equals the current height while the width may exceed the minimum; a resize
// below the minimum is clamped, and one that is wider but too short keeps the new width at the
// minimum height.
TEST_F(DialogLayoutTest, NoSmallerThanTheTemplate)
{
    CTapeSummaryDlg dialog(nullptr);
    dialog.show();
    Pump();
    const QSize least = dialog.minimumSize();
    EXPECT_LE(least.width(), dialog.width());
    EXPECT_EQ(least.height(), dialog.height());
    dialog.resize(40, 30);
    Pump();
    EXPECT_EQ(dialog.size(), least);
    dialog.resize(least.width() + 300, least.height() - 20);
    Pump();
    EXPECT_EQ(dialog.size(), QSize(least.width() + 300, least.height()));
    dialog.reject();

    // Go To's frame is fixed: neither smaller nor larger.
    CGoToDlg go(nullptr);
    go.InitDialog();
    EXPECT_EQ(go.minimumSize(), go.size());
    EXPECT_EQ(go.maximumSize(), go.size());
}

// The grip sits in the dialog's bottom-right corner, is hidden while the dialog is maximised and
// comes back in the same corner once it is restored.
TEST_F(DialogLayoutTest, TheSizeGripHidesWhileMaximised)
{
    CBlockDetailDlg dialog(nullptr);
    dialog.show();
    Pump();
    cdxCSizeIconCtrl* grip = dialog.SizeIcon();
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(GetDlgCtrlID(grip), 0xEA20);
    EXPECT_TRUE(grip->isVisible());
    EXPECT_EQ(grip->geometry().bottomRight(), dialog.rect().bottomRight());
    dialog.showMaximized();
    Pump();
    EXPECT_FALSE(grip->isVisible());
    dialog.showNormal();
    Pump();
    EXPECT_TRUE(grip->isVisible());
    EXPECT_EQ(grip->geometry().bottomRight(), dialog.rect().bottomRight());
    dialog.reject();
}

TEST_F(DialogLayoutTest, AControlThatGoesAwayLosesItsRule)
{
    CBlockDetailDlg dialog(nullptr);
    dialog.show();
    Pump();
    auto* extra = new QLabel(QStringLiteral("extra"), &dialog);
    extra->setGeometry(10, 10, 20, 10);
    CDynPos rule;
    rule.initial = CDynRect{10, 10, 30, 20};
    rule.x2 = 100;
    // Registers a layout rule for a widget added after the dialog was built, so its deletion can
    // be seen in the rule count.
    ASSERT_TRUE(dialog.AddSzControl(extra, rule, false));
    const int rules = dialog.GetSzControlCount();
    EXPECT_TRUE(dialog.HasRule(extra));
    delete extra;
    EXPECT_EQ(dialog.GetSzControlCount(), rules - 1);

    // Deleting a button the dialog created also drops its rule, and the remaining controls keep
    // laying out: 20 more pixels of width move OK by 10.
    delete dialog.Button(IDHELP);
    EXPECT_EQ(dialog.GetSzControlCount(), rules - 2);
    // The rest still lays out.
    const QRect ok = Geometry(dialog, IDOK);
    dialog.resize(dialog.size() + QSize(20, 0));
    Pump();
    EXPECT_EQ(Geometry(dialog, IDOK), ok.translated(10, 0));
    dialog.reject();
}

// The progress dialog's height stays fixed while its width follows a resize; the bar stretches by
// the whole 100 and Cancel moves by half of it.
TEST_F(DialogLayoutTest, TheProgressDialogFollowsTheWidth)
{
    CProgressDlg dialog;
    dialog.Open(nullptr);
    Pump();
    const QRect bar = Geometry(dialog, CProgressDlg::kBarId);
    const QRect cancel = Geometry(dialog, IDCANCEL);
    const int height = dialog.height();
    dialog.resize(dialog.width() + 100, height + 50);
    Pump();
    EXPECT_EQ(dialog.height(), height);
    EXPECT_EQ(Geometry(dialog, CProgressDlg::kBarId), bar.adjusted(0, 0, 100, 0));
    EXPECT_EQ(Geometry(dialog, IDCANCEL), cancel.translated(50, 0));
    dialog.DestroyWindow();
}

// The position is written when the dialog is accepted; Right and Bottom are stored as left plus
// width and top plus height, one past QRect's inclusive right and bottom.
TEST_F(DialogLayoutTest, ThePositionIsStoredWhenTheDialogCloses)
{
    QRect where;
    {
        CBlockDetailDlg dialog(nullptr);
        dialog.show();
        Pump();
        dialog.setGeometry(QRect(QPoint(60, 40), dialog.size() + QSize(30, 20)));
        Pump();
        where = dialog.geometry();
        dialog.accept();
    }
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kBlockDetailsGroup));
    EXPECT_EQ(settings.value("(valid)").toInt(), 1);
    EXPECT_EQ(settings.value("Left").toInt(), where.left());
    EXPECT_EQ(settings.value("Top").toInt(), where.top());
    EXPECT_EQ(settings.value("Right").toInt(), where.left() + where.width());
    EXPECT_EQ(settings.value("Bottom").toInt(), where.top() + where.height());
    EXPECT_EQ(settings.value("Visibility").toInt(), 1);
    EXPECT_EQ(settings.value("State").toInt(), -1);
    settings.endGroup();

    // The next one opens there.
    CBlockDetailDlg again(nullptr);
    again.show();
    Pump();
    EXPECT_TRUE(again.RestoredFromStore());
    EXPECT_EQ(again.geometry(), where);
    again.reject();
}

// One stored position: name, raw values for each key, whether it should be restored and, if so, to
// what.
struct StoredPositionCase {
    const char* name;
    QVariant valid, left, right, top, bottom;
    bool restored;     // else centred
    QRect expected;    // when restored
};

TEST_F(DialogLayoutTest, StoredPositionsAreUsedOnlyWhenSound)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // clang-format off
    const StoredPositionCase cases[] = {
        {"sound",                  1, 50, 550, 30, 330,       true,  QRect(50, 30, 500, 300)},
        {"left greater than right", 1, 550, 50, 30, 330,      true,  QRect(50, 30, 500, 300)},
        {"top greater than bottom", 1, 50, 550, 330, 30,      true,  QRect(50, 30, 500, 300)},
        {"marked invalid",         0, 50, 550, 30, 330,       false, {}},
        {"no valid mark",          {}, 50, 550, 30, 330,      false, {}},
        {"off every screen",       1, 20000, 20500, 9000, 9300, false, {}},
        {"above the screen",       1, 50, 550, -5000, -4700, false, {}},
        {"zero-sized",             1, 100, 100, 80, 80,       false, {}},
        {"garbage",                1, "left", "x", QByteArray("\x01\x02"), "", false, {}},
        {"huge",                   1, -2147483647, 2147483647, 0, 300, false, {}},
    };
    // clang-format on
    for (const StoredPositionCase& c : cases) {
        // Cleared per case so nothing written by the previous case's dialog carries over.
        ClearSettings();
        {
            QSettings settings;
            settings.beginGroup(QString::fromLatin1(kBlockDetailsGroup));
            if (c.valid.isValid())
                settings.setValue("(valid)", c.valid);
            settings.setValue("Left", c.left);
            settings.setValue("Right", c.right);
            settings.setValue("Top", c.top);
            settings.setValue("Bottom", c.bottom);
        }
        CBlockDetailDlg dialog(nullptr);
        dialog.show();
        Pump();
        EXPECT_EQ(dialog.RestoredFromStore(), c.restored) << c.name;
        if (c.restored) {
            EXPECT_EQ(dialog.geometry(), c.expected) << c.name;
        } else {
            // Centred on the screen, whole and at least its template size.
            const QPoint offset = dialog.geometry().center() - available.center();
            EXPECT_LE(offset.manhattanLength(), 2) << c.name;
            EXPECT_TRUE(available.contains(dialog.geometry())) << c.name;
            EXPECT_GE(dialog.width(), dialog.minimumWidth()) << c.name;
            EXPECT_GE(dialog.height(), dialog.minimumHeight()) << c.name;
            EXPECT_TRUE(dialog.Edit()->isVisible()) << c.name;
        }
        dialog.reject();
    }
}

}  // namespace
}  // namespace dialogsfix

/*
 * Builds the dialog that lists the members of a library unloaded on the tape, and the read-only
 * window a chosen member's text is shown in. The constructor turns each CLibraryMember into one
 * row through MemberRow and puts the line from SummaryText above the list. It also wires View,
 * item activation, Close and F1 help. Viewing hands the current row's name to the caller's
 * callback while the list stays open. Both dialogs restore their placement when built and save it
 * in done, each under its own kPlacementName.
 */
#include "browser/dialogs/MembersDlg.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "browser/help/HelpWindowTables.h"
#include "browser/ui/WindowPlacement.h"
#include "dynamicwnd/HelpTables.h"
#include "dynamicwnd/WhatsThis.h"
#include "tape/extract/RecordFormat.h"
#include "utility/widgets/ReportTextView.h"

namespace {

// The order of the list's columns. kColumns is the count and must stay last, and the header labels
// in the constructor follow this same order.
enum EColumn { kName, kAliasOf, kTtr, kRecords, kBytes, kVersion, kCreated, kChanged, kUser, kProblem, kColumns };

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The tree takes ownership of the item once the constructor adds it. Cells whose data the member
// lacks stay empty: sizes when the member is not whole, the ISPF columns when it has no
// statistics.
QTreeWidgetItem* MemberRow(const CLibraryMember& member)
{
    auto* row = new QTreeWidgetItem;
    row->setText(kName, Text(member.name));
    row->setText(kAliasOf, Text(member.aliasOf));
    char ttr[16];
    // Six upper-case hex digits, zero-padded, so a ttr of 0x2F05 reads "002F05"; the 16-byte
    // buffer also fits wider values.
    std::snprintf(ttr, sizeof ttr, "%06X", member.ttr);
    row->setText(kTtr, QString::fromLatin1(ttr));
    if (member.whole) {
        row->setText(kRecords, QString::number(member.records));
        row->setText(kBytes, QString::number(member.bytes));
    }
    if (member.stats) {
        const pds::CIspfStats& s = *member.stats;
        // Both parts are padded to two digits, so version 1, modification 3 reads "01.03".
        row->setText(kVersion, QStringLiteral("%1.%2").arg(s.version, 2, 10, QLatin1Char('0')).arg(s.modification, 2, 10,
                                                                                                     QLatin1Char('0')));
        row->setText(kCreated, Text(s.created));
        row->setText(kChanged, Text(s.changed));
        row->setText(kUser, Text(s.user));
    }
    row->setText(kProblem, Text(member.problem));
    // The numeric columns are right-aligned so their digits line up.
    for (int column : {kTtr, kRecords, kBytes})
        row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

}  // namespace

// Aliases are counted apart and taken off the member count. With 5 entries of which 2 are aliases
// and lrecl 80, the text begins "3 members and 2 aliases, record format …, record length 80." The
// length is left out when lrecl is 0, and the PDSE note wins over the load-module note.
std::string CMembersDlg::SummaryText(const CLibrary& library)
{
    std::size_t aliases = 0;
    for (const CLibraryMember& member : library.members)
        aliases += member.alias ? 1 : 0;
    std::string text = std::to_string(library.members.size() - aliases) + " members";
    if (aliases > 0)
        text += " and " + std::to_string(aliases) + (aliases == 1 ? " alias" : " aliases");
    text += ", record format " + RecordFormatName(library.memberFormat);
    if (library.memberFormat.lrecl != 0)
        text += ", record length " + std::to_string(library.memberFormat.lrecl);
    text += ".";
    if (library.kind == ELibraryKind::Pdse)
        text += " A PDSE unload: the members are listed from the directory; their data is not read.";
    else if (library.programLibrary)
        text += " Load modules: shown as the blocks stored, not as programs.";
    return text;
}

CMembersDlg::CMembersDlg(QWidget* parent, const std::string& fileText, const CLibrary& library,
                         std::function<void(const std::string& name)> view)
    : QDialog(parent), m_view(std::move(view))
{
    setWindowTitle(QStringLiteral("Members of %1").arg(Text(fileText)));
    m_pSummary = new QLabel(Text(SummaryText(library)), this);
    m_pSummary->setWordWrap(true);
    m_pList = new QTreeWidget(this);
    m_pList->setColumnCount(kColumns);
    m_pList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Alias of"), QStringLiteral("TTR"),
                              QStringLiteral("Records"), QStringLiteral("Bytes"), QStringLiteral("Ver.Mod"),
                              QStringLiteral("Created"), QStringLiteral("Changed"), QStringLiteral("User"),
                              QStringLiteral("Not read because")});
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setSortingEnabled(false);
    // Rows stay in the library's order, since sorting is off.
    for (const CLibraryMember& member : library.members)
        m_pList->addTopLevelItem(MemberRow(member));
    for (int column = 0; column < kColumns; ++column)
        m_pList->resizeColumnToContents(column);
    // The first row is made current so that View works without a click first.
    if (m_pList->topLevelItemCount() > 0)
        m_pList->setCurrentItem(m_pList->topLevelItem(0));

    auto* buttons = new QDialogButtonBox(this);
    m_pView = buttons->addButton(QStringLiteral("&View"), QDialogButtonBox::ActionRole);
    // View is usable only when the member data was read and there is a row. The activation handler
    // below checks the same state, so activating a row cannot get round it.
    m_pView->setEnabled(library.dataRead && m_pList->topLevelItemCount() > 0);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pSummary);
    layout->addWidget(m_pList);
    layout->addWidget(buttons);
    resize(820, 480);

    connect(m_pView, &QPushButton::clicked, this, [this] { ViewCurrent(); });
    connect(m_pList, &QTreeWidget::itemActivated, this, [this] {
        if (m_pView->isEnabled())
            ViewCurrent();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // One lambda serves both the Help button and the F1 shortcut.
    const auto topic = [] { RequestHelpTopic(kMembersHelpId, HelpContextId(kMembersHelpId)); };
    connect(help, &QPushButton::clicked, this, topic);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, topic);
    ApplyWhatsThis(this, kMembersHelpId);
    CWindowPlacement().Restore(QString::fromLatin1(kPlacementName), this, 1);
}

// Does nothing without a current row or without a callback; otherwise passes the Name column's
// text as a std::string.
void CMembersDlg::ViewCurrent()
{
    const QTreeWidgetItem* row = m_pList->currentItem();
    if (row != nullptr && m_view)
        m_view(row->text(kName).toStdString());
}

// The placement is saved before QDialog::done closes the window.
void CMembersDlg::done(int result)
{
    CWindowPlacement().Save(QString::fromLatin1(kPlacementName), this);
    QDialog::done(result);
}

CMemberTextDlg::CMemberTextDlg(QWidget* parent, const QString& title, std::string text) : QDialog(parent)
{
    setWindowTitle(title);
    auto* view = new CReportTextView(this);
    // The TypeWriter hint and fixed pitch ask for a fixed-width substitute where Courier itself is
    // not installed.
    QFont fixed(QStringLiteral("Courier"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    view->setFont(fixed);
    view->SetText(std::move(text));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addWidget(buttons);
    resize(760, 560);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Restores under the text window's own placement name, apart from the list dialog's.
    CWindowPlacement().Restore(QString::fromLatin1(kPlacementName), this, 1);
}

void CMemberTextDlg::done(int result)
{
    CWindowPlacement().Save(QString::fromLatin1(kPlacementName), this);
    QDialog::done(result);
}

/*
 * Builds and drives the browser's main window. The constructor builds the splitter with the list
 * and data panes, one QAction per command-table entry, then the menus and toolbar from tables that
 * refer to those actions, then the status bar, recent files, context help and the saved bar
 * layout. Every trigger goes through Execute, which re-evaluates the table's enabled and checked
 * rules (member-function pointers) and dispatches the command to the list, the data pane or the
 * frame. Opening, closing and saving copies run inside RunBusy, which counts nesting. A close
 * asked for while busy becomes RequestExit and is carried out when the outermost job returns. The
 * message sink is held across a document change, so its messages appear after the new rows and
 * title.
 */
#include "browser/frame/MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <utility>

#include "browser/dialogs/About.h"
#include "browser/dialogs/ProgDlg.h"
#include "browser/frame/FrameHelp.h"
#include "browser/frame/LockKeys.h"
#include "browser/frame/MyListView.h"
#include "browser/frame/SaveCopyCommand.h"
#include "browser/help/HelpViewer.h"
#include "browser/ui/CommandIds.h"
#include "browser/ui/LocalNames.h"
#include "browser/ui/ModalDialog.h"
#include "browser/ui/SilenceableSink.h"
#include "browser/ui/WindowPlacement.h"
#include "browser/version/DllVersions.h"
#include "tape/doc/OrdavisDoc.h"

namespace {

// Together with non-collapsible children, this keeps either pane from being dragged to nothing.
constexpr int kPaneMinimum = 15;

bool IsInside(const QWidget* widget, const QWidget* pane)
{
    // True for the pane itself or any widget inside it, and false if either pointer is null.
    return widget != nullptr && pane != nullptr && (widget == pane || pane->isAncestorOf(widget));
}

}  // namespace

CMainFrame::CMainFrame(COrdavisDoc& doc, CSilenceableSink& sink, CProgressDlgFactory& progress)
    : m_doc(doc), m_sink(sink), m_progress(progress)
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/toolbar/app.svg")));
    CreateClient();
    // Must precede the menus, the toolbar and FillRecentFileMenu, which all look actions up in
    // m_actions. The rules those actions consult read the panes, which already exist.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    LoadRecentFiles();
    FillRecentFileMenu();
    InstallFrameContextHelp(*this, m_sink);

    // Runs after the toolbar has its object name, which restoreState matches the saved layout by.
    RestoreBarsState();

    // Several rules depend on which pane has the focus, so every focus change re-runs them.
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateCommandUI(); });
    UpdateTitle();
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::CreateClient()
{
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setChildrenCollapsible(false);
    m_pListView = new CMyListView(&m_doc, m_pSplitter);
    m_pDataView = new CDataPane(&m_doc, m_pSplitter);
    m_pListView->setMinimumWidth(kPaneMinimum);
    m_pDataView->setMinimumWidth(kPaneMinimum);
    m_pSplitter->addWidget(m_pListView);
    m_pSplitter->addWidget(m_pDataView);
    // Extra width goes to the data pane; the list keeps the width of its columns.
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({ListPaneWidth(), 0});
    setCentralWidget(m_pSplitter);

    m_pListView->SetDataView(m_pDataView);
    // Go To is the list's command; the data view passes it on.
    m_pDataView->SetListCommands([this](int id) { return m_pListView->HandleCommand(id); },
                                 [this](int id) { return m_pListView->IsCommandEnabled(id); });
    connect(m_pListView, &CMyListView::ShowBlock, m_pDataView, &CDataPane::ShowBlock);
    connect(m_pListView, &CMyListView::CurrentRowChanged, this, [this] { UpdateCommandUI(); });
    connect(m_pDataView, &CDataPane::StateChanged, this, [this] { UpdateCommandUI(); });
}

void CMainFrame::CreateActions()
{
    // Entries with id 0 are separators for the menus and get no action.
    for (int i = 0; i < kCommandCount; ++i) {
        const CCommand& command = kCommands[i];
        if (command.id == 0)
            continue;
        auto* action = new QAction(QString::fromLatin1(command.text), this);
        // The prompt's first line is the status tip and its second the tool tip. For example,
        // "Open a tape\nOpen" gives those two, and a prompt without a second line uses its first
        // for both.
        const QStringList prompt = QString::fromLatin1(command.prompt).split(QLatin1Char('\n'));
        action->setStatusTip(prompt.value(0));
        action->setToolTip(prompt.value(1, prompt.value(0)));
        if (command.keys != nullptr) {
            QList<QKeySequence> keys;
            // Several keys for one command are separated by ';' in the table.
            for (const QString& key : QString::fromLatin1(command.keys).split(QLatin1Char(';')))
                keys.append(QKeySequence(key));
            action->setShortcuts(keys);
            // The keys work whatever pane has the focus, menus shown or not.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // Only commands with a checked rule get a check mark.
        action->setCheckable(command.checked != nullptr);
        action->setData(command.id);
        const int id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
        // Added to the window as well, so its shortcut works even when no visible menu or button
        // holds the action.
        addAction(action);
        // Both maps get the same key here, which UpdateCommandUI relies on when it dereferences
        // the command without a check.
        m_actions.insert(id, action);
        m_commands.insert(id, &command);
    }
}

void CMainFrame::CreateMenus()
{
    QHash<QString, QMenu*> menus;
    for (const char* title : {"&File", "&Edit", "&View", "&Help"}) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
        menus.insert(QString::fromLatin1(title), menu);
        // Each menu re-runs the rules just before it opens.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    }
    m_pFileMenu = menus.value(QStringLiteral("&File"));
    // The About item names the program in full once the Help menu has opened.
    connect(menus.value(QStringLiteral("&Help")), &QMenu::aboutToShow, this, [this] {
        if (QAction* about = m_actions.value(ID_APP_ABOUT))
            about->setText(QStringLiteral("&About Ordavis64..."));
    });

    for (int i = 0; i < kCommandCount; ++i) {
        const CCommand& command = kCommands[i];
        if (command.menu == nullptr)
            continue;
        QMenu* menu = menus.value(QString::fromLatin1(command.menu));
        // A separator is added only after an item that is not one, so a run of separator entries
        // yields one.
        if (command.id == 0) {
            // No separator at the top nor two in a row.
            const QList<QAction*> items = menu->actions();
            if (!items.isEmpty() && !items.back()->isSeparator())
                menu->addSeparator();
            continue;
        }
        menu->addAction(m_actions.value(command.id));
    }
    // Trailing separators go last, and a menu left with no items is hidden from the bar.
    for (QMenu* menu : menus) {
        while (!menu->actions().isEmpty() && menu->actions().back()->isSeparator())
            menu->removeAction(menu->actions().back());
        // A menu without items stays out of the bar.
        menu->menuAction()->setVisible(!menu->actions().isEmpty());
    }
}

void CMainFrame::CreateToolBar()
{
    m_pToolBar = addToolBar(QStringLiteral("Toolbar"));
    m_pToolBar->setObjectName(QStringLiteral("Toolbar"));
    m_pToolBar->setIconSize(QSize(16, 15));
    for (int i = 0; i < kToolbarCount; ++i) {
        const CButton& button = kToolbar[i];
        // Separators follow the same rule as in the menus, and trailing ones are removed below.
        if (button.id == 0) {
            const QList<QAction*> items = m_pToolBar->actions();
            if (!items.isEmpty() && !items.back()->isSeparator())
                m_pToolBar->addSeparator();
            continue;
        }
        QAction* action = m_actions.value(button.id);
        if (action == nullptr)
            continue;  // a button whose command the table lacks
        // The icon is set on the shared action, so the command's menu item shows the same picture.
        action->setIcon(QIcon(QStringLiteral(":/toolbar/%1.svg").arg(QString::fromLatin1(button.picture))));
        m_pToolBar->addAction(action);
    }
    while (!m_pToolBar->actions().isEmpty() && m_pToolBar->actions().back()->isSeparator())
        m_pToolBar->removeAction(m_pToolBar->actions().back());
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // Idle, the message pane says "Ready"; prompts replace it while shown.
    connect(bar, &QStatusBar::messageChanged, bar, [bar](const QString& message) {
        if (message.isEmpty())
            bar->showMessage(QString::fromLatin1(kReadyText));
    });
    bar->showMessage(QString::fromLatin1(kReadyText));
    // The order CAP, NUM, SCRL is what UpdateLockKeys' indices 0 to 2 rely on.
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* label = new QLabel(QString::fromLatin1(indicator), bar);
        label->setObjectName(QString::fromLatin1(indicator));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Greyed, as a key that is off, until the key is known to be on.
        label->setEnabled(false);
        bar->addPermanentWidget(label);
        m_lockLabels.append(label);
    }
    // The timer starts only where the keys can be read; elsewhere the three labels stay greyed.
    if (ReadLockKeys()) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &CMainFrame::UpdateLockKeys);
        timer->start(kLockKeyPollMs);
        UpdateLockKeys();
    }
}

void CMainFrame::UpdateLockKeys()
{
    const std::optional<CLockKeys> keys = ReadLockKeys();
    // The index check guards the fixed indices below.
    if (!keys || m_lockLabels.size() != 3)
        return;
    m_lockLabels.at(0)->setEnabled(keys->caps);
    m_lockLabels.at(1)->setEnabled(keys->num);
    m_lockLabels.at(2)->setEnabled(keys->scroll);
}

int CMainFrame::ListPaneWidth() const
{
    // Wide enough for the list's columns, a vertical scroll bar and the frame on both sides.
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent) + m_pListView->ColumnsWidth() +
           2 * m_pListView->frameWidth();
}

void CMainFrame::PlaceForFirstStart()
{
    const QRect screen = this->screen()->availableGeometry();
    // The width at which the data pane shows a whole line next to the list.
    const int oneLine = ListPaneWidth() + m_pSplitter->handleWidth() + m_pDataView->WidthForOneLine();
    // The width is two thirds of the screen, or the one-line width if that is more, but never more
    // than the screen. On a 1920-pixel screen with a one-line width of 1400, the result is
    // max(1280, 1400) = 1400. On a 1280-pixel screen it is 1280. The height is two thirds of the
    // screen.
    const QSize size(std::min(screen.width(), std::max(screen.width() * 2 / 3, oneLine)), screen.height() * 2 / 3);
    resize(size);
    move(screen.center() - QPoint(size.width() / 2, size.height() / 2));
    // The list gets its width and the data pane takes the rest.
    m_pSplitter->setSizes({ListPaneWidth(), size.width() - ListPaneWidth()});
}

// The toolbar's layout as the main window keeps it, and whether the status
// bar shows, which that layout leaves out.
void CMainFrame::SaveBarsState() const
{
    QSettings settings;
    // Stored as a two-element list: the layout bytes, then whether the status bar shows.
    settings.setValue(QString::fromLatin1(kBarsStateKey), QVariantList{saveState(), StatusBarShown()});
}

void CMainFrame::RestoreBarsState()
{
    const QVariant stored = QSettings().value(QString::fromLatin1(kBarsStateKey));
    // Earlier runs stored the toolbar's layout alone.
    const QVariantList parts = stored.typeId() == QMetaType::QVariantList ? stored.toList() : QVariantList{stored};
    // A stored layout that no longer fits the bars is refused whole by restoreState.
    restoreState(parts.value(0).toByteArray());
    // A value from before this format has one part, and the status bar keeps its current
    // visibility.
    if (parts.size() > 1)
        statusBar()->setVisible(parts.at(1).toBool());
}

// --- Rules -------------------------------------------------------------------

bool CMainFrame::TapeLoaded() const
{
    return m_doc.GetChunkCount() > 0;
}

bool CMainFrame::GoToEnabled() const
{
    // Go To, Extract, Members and Find Next follow the list's own enabling, so the frame's items
    // match the list's.
    return m_pListView->IsCommandEnabled(ID_GOTO);
}

bool CMainFrame::ExtractEnabled() const
{
    return m_pListView->IsCommandEnabled(ID_FILE_EXTRACT);
}

bool CMainFrame::MembersEnabled() const
{
    return m_pListView->IsCommandEnabled(ID_FILE_MEMBERS);
}

bool CMainFrame::FindNextEnabled() const
{
    return m_pListView->IsCommandEnabled(ID_EDIT_FIND_NEXT);
}

bool CMainFrame::FocusInDataView() const
{
    return IsInside(QApplication::focusWidget(), m_pDataView);
}

bool CMainFrame::FocusInListView() const
{
    return IsInside(QApplication::focusWidget(), m_pListView);
}

bool CMainFrame::CanCopy() const
{
    return m_pDataView->IsCommandEnabled(ID_EDIT_COPY);
}

bool CMainFrame::CanPrint() const
{
    return TapeLoaded() && m_pDataView->HoldsBytes();
}

bool CMainFrame::HexShown() const
{
    return m_pDataView->IsCommandChecked(ID_VIEW_SHOW_HEX);
}

bool CMainFrame::HexHidden() const
{
    return !HexShown();
}

bool CMainFrame::HexAreaEnabled() const
{
    // Moving the caret to hex needs the hex area to show and the focus in the data pane.
    return TapeLoaded() && HexShown() && FocusInDataView();
}

bool CMainFrame::TextAreaEnabled() const
{
    return TapeLoaded() && FocusInDataView();
}

bool CMainFrame::CaretInHex() const
{
    return m_pDataView->IsCommandChecked(ID_EDIT_HEX_AREA);
}

bool CMainFrame::CaretInText() const
{
    return m_pDataView->IsCommandChecked(ID_EDIT_TEXT_AREA);
}

bool CMainFrame::AsciiMode() const
{
    return m_pDataView->IsCommandChecked(ID_VIEW_ASCII);
}

bool CMainFrame::EbcdicMode() const
{
    return m_pDataView->IsCommandChecked(ID_VIEW_EBCDIC);
}

bool CMainFrame::ToolbarShown() const
{
    // False until the toolbar exists.
    return m_pToolBar != nullptr && !m_pToolBar->isHidden();
}

bool CMainFrame::StatusBarShown() const
{
    return !statusBar()->isHidden();
}

void CMainFrame::UpdateCommandUI()
{
    // Each action's rules are evaluated afresh; an action without an enabled rule keeps its
    // current enabled state.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const CCommand* command = m_commands.value(it.key());
        QAction* action = it.value();
        if (command->enabled != nullptr)
            action->setEnabled((this->*command->enabled)());
        if (command->checked != nullptr)
            action->setChecked((this->*command->checked)());
    }
}

// --- Commands ----------------------------------------------------------------

bool CMainFrame::Execute(int id)
{
    // An id the table does not know is refused.
    const CCommand* command = m_commands.value(id, nullptr);
    if (command == nullptr)
        return false;
    // Rules are evaluated first, so a shortcut or a click on an action whose stored state is stale
    // is still refused if the current state disables it.
    UpdateCommandUI();
    QAction* action = m_actions.value(id);
    if (action != nullptr && !action->isEnabled())
        return false;
    bool done = false;
    switch (command->pane) {
    case EPane::List: done = m_pListView->HandleCommand(id); break;
    case EPane::Data: done = m_pDataView->HandleCommand(id); break;
    case EPane::Frame: done = ExecuteFrameCommand(id); break;
    }
    // Evaluated again because the command may have changed what is loaded, shown or focused.
    UpdateCommandUI();
    return done;
}

bool CMainFrame::ExecuteFrameCommand(int id)
{
    switch (id) {
    case ID_FILE_OPEN: OnFileOpen(); return true;
    case ID_FILE_CLOSE_TAPE: CloseDocument(); return true;
    case ID_FILE_SAVE_COPY: SaveCopy(false); return true;
    case ID_APP_EXIT: close(); return true;
    // Toggles the bar; the checked rule reports the new state at the next update.
    case ID_VIEW_TOOLBAR: m_pToolBar->setVisible(m_pToolBar->isHidden()); return true;
    case ID_VIEW_STATUS_BAR: statusBar()->setVisible(statusBar()->isHidden()); return true;
    case ID_NEXT_PANE:
    case ID_PREV_PANE: SwitchPane(); return true;
    case ID_EDIT_HEX_AREA:
        // Moving to a hidden hex area would leave the caret nowhere.
        return HexShown() && m_pDataView->HandleCommand(id);
    case ID_ORDAVIS_HELP: ShowHelpContents(m_sink); return true;
    case ID_DLL_VERSIONS:
        m_sink.ShowMessage(EMessageIcon::Information, kApplicationCaption, DllVersionReport());
        return true;
    case ID_APP_ABOUT: {
        CAboutDlg about(this);
        DoModal(about);
        return true;
    }
    // These two commands act only when they change the view; otherwise they return false.
    case ID_VIEW_HEX_AND_TEXT: return HexHidden() && m_pDataView->HandleCommand(ID_VIEW_SHOW_HEX);
    case ID_VIEW_TEXT_ONLY: return HexShown() && m_pDataView->HandleCommand(ID_VIEW_SHOW_HEX);
    default: return false;
    }
}

void CMainFrame::OnFileOpen()
{
    // The dialog starts where the last tape came from.
    const QString folder = m_recentFiles.isEmpty() ? QString() : QFileInfo(m_recentFiles.front()).absolutePath();
    const QString path = QFileDialog::getOpenFileName(this, QString(), folder,
                                                      QString::fromLatin1(kOpenFilter));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        OpenDocumentFile(EncodeLocalName(path));
}

void CMainFrame::SwitchPane()
{
    // Two panes: the next and the previous one are the same.
    if (FocusInListView())
        m_pDataView->setFocus(Qt::TabFocusReason);
    else
        m_pListView->setFocus(Qt::TabFocusReason);
}

// --- Opening and closing tapes -----------------------------------------------

template <typename Job>
auto CMainFrame::RunBusy(Job job)
{
    // Counts nesting, so that only the outermost job carries out an exit requested while busy.
    ++m_nBusy;
    const auto result = job();
    --m_nBusy;
    // The close deferred by closeEvent happens here, once no job is running.
    if (m_nBusy == 0 && m_bExitRequested)
        close();
    return result;
}

bool CMainFrame::OpenDocumentFile(const std::string& path)
{
    return RunBusy([&] {
        // While it loads, the title names the tape being loaded.
        setWindowTitle(TitleFor(QFileInfo(DecodeLocalName(path)).fileName()));
        const bool opened = m_doc.OnOpenDocument(path);
        // Right after the open only a damaged tail has marked the tape; the
        // listing may mark it later for a block that does not decompress.
        const bool damagedTail = opened && m_doc.HasErrors();
        if (!opened)
            m_doc.OnNewDocument();
        // The listing pass's messages wait until the rows, the selected first
        // row and the title of the new tape are up.
        m_sink.Hold();
        OnDocumentChanged();
        m_sink.Release();
        // No salvage question once an exit has been requested.
        if (damagedTail && !m_bExitRequested)
            OfferSalvage();
        // OpenRecentFile uses this result to drop entries that no longer open.
        return opened;
    });
}

void CMainFrame::CloseDocument()
{
    RunBusy([&] {
        m_doc.OnFileClose();
        OnDocumentChanged();
        return true;
    });
}

bool CMainFrame::OpenAtStart(const std::string& path, CScanAhead* ahead)
{
    // The scan ahead is passed to the document before the first open.
    m_doc.SetScanAhead(ahead);
    // On failure the sink is not held, so FinishStart's Release is not needed for it.
    if (!m_doc.OnOpenDocument(path))
        return false;
    // The salvage question waits for FinishStart, when the window can show it.
    m_bOfferSalvage = m_doc.HasErrors();
    // Released by FinishStart, once the window shows the rows.
    m_sink.Hold();
    OnDocumentChanged();
    return true;
}

void CMainFrame::FinishStart(bool show)
{
    if (show) {
        // Without a stored placement, the window gets the first-start size and position before
        // showing.
        if (!CWindowPlacement().IsStored(QString::fromLatin1(kPlacementName)))
            PlaceForFirstStart();
        this->show();
        CWindowPlacement().Restore(QString::fromLatin1(kPlacementName), this, 1);
    }
    // Released whether or not the window showed, which balances OpenAtStart's Hold.
    m_sink.Release();
    // A hidden window asks nothing.
    if (std::exchange(m_bOfferSalvage, false) && show && !m_bExitRequested)
        OfferSalvage();
}

void CMainFrame::SaveCopy(bool salvage)
{
    RunBusy([&] {
        // salvage tells the copy command whether it runs as the damaged tape's salvage.
        CSaveCopyCommand(m_doc, m_sink).Run(this, salvage);
        return true;
    });
}

void CMainFrame::OfferSalvage()
{
    // After the document's own warning about the damaged tail.
    QMessageBox question(QMessageBox::Question, QString::fromLatin1(kApplicationCaption),
                         QString::fromLatin1(kSalvageOfferText), QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(QString::fromLatin1(kSalvageOfferName));
    // Return or Escape declines the offer.
    question.setDefaultButton(QMessageBox::No);
    // The copy is made only if a tape is still loaded when the answer comes.
    if (DoModal(question) == QMessageBox::Yes && TapeLoaded())
        SaveCopy(true);
}

void CMainFrame::RequestExit()
{
    // Runs the same way from closeEvent while busy: the flag makes RunBusy close the window
    // afterwards. Silencing the sink stops further message boxes, and cancelling the open progress
    // job makes the running load return.
    m_bExitRequested = true;
    m_sink.Silence();
    m_progress.CancelOpenJob();
}

// --- Document, title, recent files -----------------------------------------

void CMainFrame::OnDocumentChanged()
{
    // The title is set before the listing and again after it, because a listing cancelled partway
    // adds the partial mark.
    UpdateTitle();
    m_pListView->OnUpdate();
    // Only an open tape with a path enters the recent list.
    if (m_doc.IsOpen() && !m_doc.GetPathName().empty())
        AddRecentFile(DecodeLocalName(m_doc.GetPathName()));
    UpdateTitle();
    UpdateCommandUI();
}

QString CMainFrame::TitleFor(const QString& name)
{
    return name + QStringLiteral(" - ") + QCoreApplication::applicationName();
}

void CMainFrame::UpdateTitle()
{
    QString name = m_doc.IsOpen() && !m_doc.GetPathName().empty()
                       ? QFileInfo(DecodeLocalName(m_doc.GetPathName())).fileName()
                       : QStringLiteral("Untitled");
    // After Cancel during the load the list holds the rows read so far.
    if (m_doc.IsOpen() && m_pListView->Listing().WasCancelled())
        name += QString::fromLatin1(kPartialTitleMark);
    setWindowTitle(TitleFor(name));
}

void CMainFrame::LoadRecentFiles()
{
    const QSettings settings;
    m_recentFiles.clear();
    // Keys are File1 to FileN under the section. Empty values are skipped, so gaps close up.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString path =
            settings.value(QStringLiteral("%1/File%2").arg(QString::fromLatin1(kRecentFileSection)).arg(i)).toString();
        if (!path.isEmpty())
            m_recentFiles.append(path);
    }
}

void CMainFrame::SaveRecentFiles() const
{
    QSettings settings;
    // The section is removed first, so higher-numbered keys from a longer list do not linger.
    settings.remove(QString::fromLatin1(kRecentFileSection));
    for (int i = 0; i < m_recentFiles.size(); ++i)
        settings.setValue(QStringLiteral("%1/File%2").arg(QString::fromLatin1(kRecentFileSection)).arg(i + 1),
                          m_recentFiles.at(i));
}

void CMainFrame::AddRecentFile(const QString& path)
{
    // The absolute path makes the same file reached by different relative paths one entry. It
    // moves to the front, and the oldest entries drop off past kRecentFileCount.
    const QString full = QFileInfo(path).absoluteFilePath();
    m_recentFiles.removeAll(full);
    m_recentFiles.prepend(full);
    while (m_recentFiles.size() > kRecentFileCount)
        m_recentFiles.removeLast();
    SaveRecentFiles();
    FillRecentFileMenu();
}

void CMainFrame::OpenRecentFile(const QString& path)
{
    // An entry that no longer opens leaves the list.
    if (OpenDocumentFile(EncodeLocalName(path)) || m_bExitRequested || !m_recentFiles.contains(path))
        return;
    m_recentFiles.removeAll(path);
    SaveRecentFiles();
    FillRecentFileMenu();
}

void CMainFrame::FillRecentFileMenu()
{
    // The ID_FILE_MRU_FIRST action marks where the recent items go, since each is inserted before
    // it.
    QAction* placeholder = m_actions.value(ID_FILE_MRU_FIRST);
    for (QAction* action : m_recentActions) {
        m_pFileMenu->removeAction(action);
        // deleteLater, since the action being removed can be the one whose trigger is running.
        action->deleteLater();
    }
    m_recentActions.clear();
    // With no recent file the menu shows the greyed "Recent File" item.
    placeholder->setVisible(m_recentFiles.isEmpty());
    placeholder->setEnabled(false);
    for (int i = 0; i < m_recentFiles.size(); ++i) {
        const QString path = m_recentFiles.at(i);
        // "&1 path" makes the digit the item's mnemonic, so items from 10 up share "&1" followed
        // by a digit.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path), m_pFileMenu);
        action->setStatusTip(QStringLiteral("Open this document"));
        // Each item carries ID_FILE_MRU_FIRST plus its index as data.
        action->setData(ID_FILE_MRU_FIRST + i);
        connect(action, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
        m_pFileMenu->insertAction(placeholder, action);
        m_recentActions.append(action);
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Closed while a load runs inside its progress dialog: hiding now would
    // leave the load, its lock on the tape and the process running with no
    // window. The load is cancelled and closes the window when it is down.
    if (IsBusy()) {
        event->ignore();
        RequestExit();
        return;
    }
    // The bars and the placement are saved only on a close that goes through.
    SaveBarsState();
    CWindowPlacement().Save(QString::fromLatin1(kPlacementName), this);
    QMainWindow::closeEvent(event);
}

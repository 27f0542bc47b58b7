#pragma once
// The browser's one top-level window: the block list left, the block data
// right, menu bar, toolbar and status bar. Its command table
// (MainFrmCommands.cpp) gives every command its menu item, keys, enable and
// check rules and the pane that carries it out, whatever pane has the focus.
// It opens and closes tapes in the document it is given, brings its panes,
// title and recent files up to date itself, and keeps its placement and bar
// layout between runs.

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <string>

#include "browser/dataview/DataPane.h"

class COrdavisDoc;
class CMyListView;
class CProgressDlgFactory;
class CScanAhead;
class CSilenceableSink;
class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

class CMainFrame final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kPlacementName = "MainWnd";
    static constexpr const char* kBarsStateKey = "BarsState";
    static constexpr int kRecentFileCount = 9;
    static constexpr const char* kRecentFileSection = "Recent File List";
    static constexpr const char* kReadyText = "Ready";
    static constexpr const char* kOpenFilter = "Emulated Tape File (*.aws *.het *.fkt *.tap)";

    // Where a command is carried out.
    enum class EPane { Frame, List, Data };
    using Rule = bool (CMainFrame::*)() const;
    struct CCommand {
        int id;               // 0: a separator in the menu
        const char* menu;     // "&File", "&Edit", "&View", "&Help"
        const char* text;     // menu item text; the part after "\t" names the keys
        const char* prompt;   // status-bar prompt "\n" tooltip
        const char* keys;     // accelerators, ";"-separated; null when none
        EPane pane;
        Rule enabled;
        Rule checked;         // null: not a checkable item
    };
    // Every command of the window in menu order; those without a menu item
    // (toolbar buttons, keys) come last. A command is one entry here; the
    // toolbar shows its button as soon as it has one.
    static const CCommand kCommands[];
    static const int kCommandCount;
    // The toolbar from left to right, 0 for a separator, with its picture.
    struct CButton {
        int id;
        const char* picture;
    };
    static const CButton kToolbar[];
    static const int kToolbarCount;

    // sink: where the document's messages go, held while a listing is being
    // shown and silenced when the window closes during a load; progress: the
    // factory of the document's progress dialogs. All must outlive the window.
    CMainFrame(COrdavisDoc& doc, CSilenceableSink& sink, CProgressDlgFactory& progress);
    ~CMainFrame() override;

    // --- Opening and closing tapes ----------------------------------------
    // File Open and the recent-file list: empties the document and opens the
    // image; the panes follow either way (an image that fails to open leaves
    // an empty document, never the rows of the previous tape).
    bool OpenDocumentFile(const std::string& path);
    // The Close command.
    void CloseDocument();
    // Start-up, before the window shows: the image named on the command line
    // (ahead as for COrdavisDoc::SetScanAhead). False when it cannot be
    // opened; the document has told the user why and the program ends.
    [[nodiscard]] bool OpenAtStart(const std::string& path, CScanAhead* ahead);
    // The end of start-up: shows the window where it was left (show false
    // keeps it hidden), then the listing's messages that waited for it, then
    // the offer to salvage an image whose tail was damaged.
    void FinishStart(bool show);

    // Asked after an image with a damaged tail opens (after the document's
    // warning); Yes opens Save Copy As with Salvage checked. The question is
    // a message box of this object name, run through DoModal.
    static constexpr const char* kSalvageOfferText = "Save a salvaged copy of everything the image still holds?";
    static constexpr const char* kSalvageOfferName = "SalvageOffer";

    // True while a command that reads the tape runs (its progress dialog may
    // be up and the window's events run inside it).
    [[nodiscard]] bool IsBusy() const { return m_nBusy > 0; }
    // The user closed the window while busy: the job is cancelled, its
    // messages are dropped and the window closes as soon as the job is down.
    [[nodiscard]] bool ExitRequested() const { return m_bExitRequested; }

    // Carries out a command by id, as a menu item, key or button would.
    // Gives false when the command is unknown or disabled.
    bool Execute(int id);
    // Re-evaluates every enable and check rule.
    void UpdateCommandUI();

    [[nodiscard]] QAction* Action(int id) const { return m_actions.value(id, nullptr); }
    [[nodiscard]] CMyListView* ListView() const { return m_pListView; }
    [[nodiscard]] CDataPane* DataView() const { return m_pDataView; }
    [[nodiscard]] QSplitter* Splitter() const { return m_pSplitter; }
    [[nodiscard]] QToolBar* ToolBar() const { return m_pToolBar; }
    [[nodiscard]] QStringList RecentFiles() const { return m_recentFiles; }
    void AddRecentFile(const QString& path);
    // With no stored placement: about two thirds of the available screen,
    // centred, never narrower than the list beside a whole line of data.
    void PlaceForFirstStart();

    // Rules (public so the tables can name them).
    [[nodiscard]] bool Always() const { return true; }
    [[nodiscard]] bool TapeLoaded() const;
    [[nodiscard]] bool CanCopy() const;
    // A tape is loaded and the data view holds bytes (the printing commands).
    [[nodiscard]] bool CanPrint() const;
    [[nodiscard]] bool HexAreaEnabled() const;
    [[nodiscard]] bool TextAreaEnabled() const;
    [[nodiscard]] bool HexShown() const;
    [[nodiscard]] bool HexHidden() const;
    [[nodiscard]] bool CaretInHex() const;
    [[nodiscard]] bool CaretInText() const;
    [[nodiscard]] bool AsciiMode() const;
    [[nodiscard]] bool EbcdicMode() const;
    [[nodiscard]] bool ToolbarShown() const;
    [[nodiscard]] bool StatusBarShown() const;
    [[nodiscard]] bool FocusInDataView() const;
    [[nodiscard]] bool FocusInListView() const;
    [[nodiscard]] bool GoToEnabled() const;
    [[nodiscard]] bool ExtractEnabled() const;
    [[nodiscard]] bool MembersEnabled() const;
    [[nodiscard]] bool FindNextEnabled() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateClient();
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    void FillRecentFileMenu();
    void OpenRecentFile(const QString& path);
    void SaveBarsState() const;
    // Lights CAP, NUM and SCRL as the keyboard's lock keys stand.
    void UpdateLockKeys();
    void RestoreBarsState();
    // The window title for a tape's file name: "tape.aws - Ordavis64".
    [[nodiscard]] static QString TitleFor(const QString& name);
    // What the title adds after the name when Cancel stopped the load.
    static constexpr const char* kPartialTitleMark = " (shown in part)";
    void UpdateTitle();
    // The list's columns, its scroll bar and frame.
    [[nodiscard]] int ListPaneWidth() const;

    bool ExecuteFrameCommand(int id);
    void OnFileOpen();
    void SwitchPane();
    // File > Save Copy As...; salvage checks the dialog's Salvage box.
    void SaveCopy(bool salvage);
    void OfferSalvage();

    // After the document was opened or emptied: rebuild the list, title,
    // recent files and command states.
    void OnDocumentChanged();
    // Runs a command that reads the tape; closes the window afterwards when
    // the user asked to meanwhile.
    template <typename Job>
    auto RunBusy(Job job);
    void RequestExit();

    COrdavisDoc& m_doc;
    CSilenceableSink& m_sink;
    CProgressDlgFactory& m_progress;
    int m_nBusy = 0;
    bool m_bExitRequested = false;
    // The image opened at start-up had a damaged tail: FinishStart offers a salvage.
    bool m_bOfferSalvage = false;
    QHash<int, QAction*> m_actions;
    QHash<int, const CCommand*> m_commands;
    QToolBar* m_pToolBar = nullptr;
    QSplitter* m_pSplitter = nullptr;
    CMyListView* m_pListView = nullptr;
    CDataPane* m_pDataView = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentAnchor = nullptr;  // the Exit item's separator: recent files go before it
    QList<QAction*> m_recentActions;
    QStringList m_recentFiles;
    QList<QLabel*> m_lockLabels;  // CAP, NUM, SCRL
    // A lock key pressed in another window shows here this soon.
    static constexpr int kLockKeyPollMs = 250;
};

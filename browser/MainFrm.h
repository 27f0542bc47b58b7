#pragma once
// The browser's one top-level window: the block list left, the block data
// right, menu bar, toolbar and status bar. It owns the enable and check rules
// of the commands and hands each command to the pane that carries it out,
// whatever pane has the focus.

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include "browser/DataPane.h"

class COrdavisApp;
class COrdavisDoc;
class CMyListView;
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
    // Every command of the window in menu order (toolbar-only commands have
    // no menu). A command added later is one more entry here; its toolbar
    // button then appears by itself.
    static const CCommand kCommands[];
    static const int kCommandCount;
    // The toolbar from left to right, 0 for a separator, with its picture.
    struct CButton {
        int id;
        const char* picture;
    };
    static const CButton kToolbar[];
    static const int kToolbarCount;

    CMainFrame(COrdavisApp& app, COrdavisDoc& doc);
    ~CMainFrame() override;

    // After the document was opened or emptied: rebuild the list, title,
    // recent files and command states.
    void OnDocumentChanged();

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
    void UpdateTitle();
    // The list's columns, its scroll bar and frame.
    [[nodiscard]] int ListPaneWidth() const;

    bool ExecuteFrameCommand(int id);
    void OnFileOpen();
    void SwitchPane();

    COrdavisApp& m_app;
    COrdavisDoc& m_doc;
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

#pragma once
// The help window: the manual (a Qt Help collection built from browser/help/manual)
// with its contents, index and full-text search, and the way topic ids of
// the windows reach its pages.

#include <QMainWindow>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <string>

class CMessageSink;
class QHelpEngine;
class QTextBrowser;

// The manual's collection file: "Ordavis.qhc" beside the program, or, for an
// installed program, in ../share/ordavis64 from it. Empty when neither exists.
[[nodiscard]] QString HelpCollectionPath();

class CHelpViewer final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kCollectionName = "Ordavis.qhc";
    static constexpr const char* kPlacementName = "HelpWindow";

    // Opens the collection; IsOpen tells whether that worked.
    explicit CHelpViewer(const QString& collectionPath, QWidget* parent = nullptr);
    ~CHelpViewer() override;

    [[nodiscard]] bool IsOpen() const { return m_bOpen; }
    // True when the page (with its anchor, if it names one) is in the manual.
    [[nodiscard]] bool HasPage(const std::string& page) const;
    [[nodiscard]] QUrl PageUrl(const std::string& page) const;
    // Shows the page and brings the window up.
    void ShowPage(const std::string& page);
    [[nodiscard]] QUrl CurrentUrl() const;
    [[nodiscard]] QHelpEngine* Engine() const { return m_pEngine; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QHelpEngine* m_pEngine = nullptr;
    QTextBrowser* m_pBrowser = nullptr;
    bool m_bOpen = false;
};

inline constexpr const char* kHelpFailedText = "Failed to launch help.";

// The program's one help window, created on first use; null (after telling
// the user through sink) when the manual cannot be opened.
CHelpViewer* ProgramHelpViewer(CMessageSink& sink);
// Deletes the program's help window, if one was opened. The help engine
// holds database connections whose driver goes away with the application
// object, so the window must go first.
void CloseProgramHelpViewer();
// Opens the page that answers topic id for the window with help id
// windowHelpId (see ResolveHelpTopic). Gives the page shown, or empty.
std::string ShowHelpTopic(std::uint32_t windowHelpId, std::uint32_t id, CMessageSink& sink);
// Opens the contents.
std::string ShowHelpContents(CMessageSink& sink);

#pragma once
// The browser application: everything before the main window shows and after
// it closes. It reads the program-wide settings, owns the document, the main
// window and the services the document reports through, hands the command
// line's image (if any) to the window and writes the document's EBCDIC code
// page back at exit. Opening and closing tapes afterwards is the window's.

#include <memory>
#include <string>
#include <vector>

#include "browser/ui/SilenceableSink.h"
#include "tape/doc/MessageSink.h"
#include "tape/doc/OrdavisDoc.h"

class CMainFrame;
class CProgressDlgFactory;
class CScanAhead;

class COrdavisApp {
public:
    static constexpr const char* kAppName = "Ordavis64";
    static constexpr const char* kCompanyName = "Halvren";
    static constexpr const char* kDefTextCPKey = "Settings/DefTextCP";

    // sink: where messages go; null gives message boxes. A QApplication must exist.
    explicit COrdavisApp(CMessageSink* sink = nullptr);
    ~COrdavisApp();
    COrdavisApp(const COrdavisApp&) = delete;
    COrdavisApp& operator=(const COrdavisApp&) = delete;

    // Start-up: settings, document, main window, the command line (arguments
    // without the program name: nothing or one image path, opened before the
    // window shows). False when the image cannot be opened: the program then
    // ends without showing the window. show: false keeps the window hidden
    // (tests). ahead, when given, is a scan of the command line's image
    // started before the window (tape/doc/ScanAhead.h); the open takes it over.
    [[nodiscard]] bool InitInstance(const std::vector<std::string>& args, bool show = true,
                                    CScanAhead* ahead = nullptr);
    // Writes "Settings"/"DefTextCP"; gives the exit status.
    int ExitInstance();

    [[nodiscard]] CMainFrame* MainFrame() const { return m_pFrame.get(); }
    [[nodiscard]] COrdavisDoc* Document() const { return m_pDoc.get(); }
    [[nodiscard]] CMessageSink& Sink() const { return *m_pSink; }

private:
    std::unique_ptr<CMessageSink> m_pOwnSink;
    std::unique_ptr<CSilenceableSink> m_pSink;
    std::unique_ptr<CProgressDlgFactory> m_pProgress;
    std::unique_ptr<COrdavisDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
};

inline constexpr int kBrowserExitCannotOpen = 1;
inline constexpr int kBrowserExitBadCommandLine = 2;

// The window program on an existing QApplication: start-up, event loop,
// exit. args: the arguments without the program name; sink as for
// COrdavisApp. Gives the exit status: kBrowserExitCannotOpen when the image
// named on the command line cannot be opened (the window never shows),
// kBrowserExitBadCommandLine for more than one argument. ahead, when not
// null, is a scan of the image in args started before the window
// (tape/doc/ScanAhead.h); it must outlive the call.
int RunBrowserWindow(const std::vector<std::string>& args, CMessageSink* sink = nullptr, CScanAhead* ahead = nullptr);
// The same with its own QApplication over main's arguments; ahead as for
// RunBrowserWindow.
int RunBrowser(int argc, char** argv, CScanAhead* ahead = nullptr);

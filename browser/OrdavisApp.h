#pragma once
// The browser application: everything before the main window shows and after
// it closes. It reads the program-wide settings, owns the document, the main
// window and the services the document reports through, processes the
// command line (an optional tape image path) and writes the EBCDIC code page
// back at exit.

#include <memory>
#include <string>
#include <vector>

#include "browser/SilenceableSink.h"
#include "tape/MessageSink.h"
#include "tape/OrdavisDoc.h"

class CMainFrame;
class CProgressDlgFactory;
class CScanAhead;

class COrdavisApp {
public:
    static constexpr const char* kAppName = "Ordavis64";
    static constexpr const char* kCompanyName = "Halvren";
    static constexpr const char* kOpenFilter = "Emulated Tape File (*.aws *.het *.fkt)";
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
    // started before the window (tape/ScanAhead.h); the open takes it over.
    [[nodiscard]] bool InitInstance(const std::vector<std::string>& args, bool show = true,
                                    CScanAhead* ahead = nullptr);
    // Writes "Settings"/"DefTextCP"; gives the exit status.
    int ExitInstance();

    // File Open and the recent-file list: empties the document and opens the
    // image; the views follow either way (an image that fails to open leaves
    // an empty document, never the rows of the previous tape).
    bool OpenDocumentFile(const std::string& path);
    // The Close command.
    void CloseDocument();

    // True while a command that reads the tape runs (its progress dialog may
    // be up and the window's events run inside it).
    [[nodiscard]] bool IsBusy() const { return m_nBusy > 0; }
    // The user closed the main window while busy: the job is cancelled, its
    // messages are dropped and the window closes as soon as the job is down.
    void RequestExit();
    [[nodiscard]] bool ExitRequested() const { return m_bExitRequested; }

    [[nodiscard]] CMainFrame* MainFrame() const { return m_pFrame.get(); }
    [[nodiscard]] COrdavisDoc* Document() const { return m_pDoc.get(); }
    [[nodiscard]] const COrdavisSettings& Settings() const { return m_settings; }
    [[nodiscard]] CMessageSink& Sink() const { return *m_pSink; }

    int m_nAsciiCP = 0;
    int m_nDefTextCP = 20924;

private:
    // Runs a command that reads the tape; closes the window afterwards when
    // the user asked to meanwhile.
    template <typename Job>
    auto RunBusy(Job job);

    COrdavisSettings m_settings;
    std::unique_ptr<CMessageSink> m_pOwnSink;
    std::unique_ptr<CSilenceableSink> m_pSink;
    std::unique_ptr<CProgressDlgFactory> m_pProgress;
    std::unique_ptr<COrdavisDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
    int m_nBusy = 0;
    bool m_bExitRequested = false;
};

inline constexpr int kBrowserExitCannotOpen = 1;
inline constexpr int kBrowserExitBadCommandLine = 2;

// The window program on an existing QApplication: start-up, event loop,
// exit. args: the arguments without the program name; sink as for
// COrdavisApp. Gives the exit status: kBrowserExitCannotOpen when the image
// named on the command line cannot be opened (the window never shows),
// kBrowserExitBadCommandLine for more than one argument. ahead, when not
// null, is a scan of the image in args started before the window
// (tape/ScanAhead.h); it must outlive the call.
int RunBrowserWindow(const std::vector<std::string>& args, CMessageSink* sink = nullptr, CScanAhead* ahead = nullptr);
// The same with its own QApplication over main's arguments; ahead as for
// RunBrowserWindow.
int RunBrowser(int argc, char** argv, CScanAhead* ahead = nullptr);

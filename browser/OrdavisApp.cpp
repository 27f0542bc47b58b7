#include "browser/OrdavisApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

#include "browser/HelpViewer.h"
#include "browser/MainFrm.h"
#include "browser/MessageBoxSink.h"
#include "browser/ProgDlg.h"
#include "browser/SilenceableSink.h"
#include "browser/StoredSettings.h"
#include "browser/WindowPlacement.h"

// The toolbar pictures live in a static library; their registration must be
// asked for by name, outside any namespace.
static void InitBrowserResources()
{
    Q_INIT_RESOURCE(ordavis);
}

COrdavisApp::COrdavisApp(CMessageSink* sink)
{
    InitBrowserResources();
    QCoreApplication::setOrganizationName(QString::fromLatin1(kCompanyName));
    QCoreApplication::setApplicationName(QString::fromLatin1(kAppName));
    if (sink == nullptr) {
        m_pOwnSink = std::make_unique<CMessageBoxSink>();
        sink = m_pOwnSink.get();
    }
    m_pSink = std::make_unique<CSilenceableSink>(*sink);
}

COrdavisApp::~COrdavisApp()
{
    CloseProgramHelpViewer();
    // The window's panes point into the document: the window goes first.
    m_pFrame.reset();
    m_pDoc.reset();
}

bool COrdavisApp::InitInstance(const std::vector<std::string>& args, bool show, CScanAhead* ahead)
{
    m_settings = ReadStoredSettings();
    m_nDefTextCP = m_settings.m_nDefTextCP;
    m_settings.m_nAsciiCP = m_nAsciiCP;

    m_pProgress = std::make_unique<CProgressDlgFactory>();
    m_pDoc = std::make_unique<COrdavisDoc>(m_settings, *m_pSink, m_pProgress.get());
    m_pFrame = std::make_unique<CMainFrame>(*this, *m_pDoc);
    m_pProgress->SetOwner(m_pFrame.get());

    if (args.size() > 1)
        return false;
    if (!args.empty()) {
        m_pDoc->SetScanAhead(ahead);
        if (!m_pDoc->OnOpenDocument(args.front()))
            return false;  // the document told the user why
        m_pSink->Hold();
        m_pFrame->OnDocumentChanged();
    }
    if (show) {
        if (!CWindowPlacement().IsStored(QString::fromLatin1(CMainFrame::kPlacementName)))
            m_pFrame->PlaceForFirstStart();
        m_pFrame->show();
        CWindowPlacement().Restore(QString::fromLatin1(CMainFrame::kPlacementName), m_pFrame.get(), 1);
    }
    // The listing's messages come after the window shows its rows.
    m_pSink->Release();
    return true;
}

int COrdavisApp::ExitInstance()
{
    if (m_pDoc != nullptr)
        m_nDefTextCP = m_pDoc->GetEbcdicCodePage();
    QSettings settings;
    settings.setValue(QString::fromLatin1(kDefTextCPKey), m_nDefTextCP);
    return 0;
}

template <typename Job>
auto COrdavisApp::RunBusy(Job job)
{
    ++m_nBusy;
    const auto result = job();
    --m_nBusy;
    if (m_nBusy == 0 && m_bExitRequested)
        m_pFrame->close();
    return result;
}

bool COrdavisApp::OpenDocumentFile(const std::string& path)
{
    return RunBusy([&] {
        const bool opened = m_pDoc->OnOpenDocument(path);
        if (!opened)
            m_pDoc->OnNewDocument();
        // The listing pass's messages wait until the rows, the selected first
        // row and the title of the new tape are up.
        m_pSink->Hold();
        m_pFrame->OnDocumentChanged();
        m_pSink->Release();
        return opened;
    });
}

void COrdavisApp::CloseDocument()
{
    RunBusy([&] {
        m_pDoc->OnFileClose();
        m_pFrame->OnDocumentChanged();
        return true;
    });
}

void COrdavisApp::RequestExit()
{
    m_bExitRequested = true;
    m_pSink->Silence();
    m_pProgress->CancelOpenJob();
}

int RunBrowserWindow(const std::vector<std::string>& args, CMessageSink* sink, CScanAhead* ahead)
{
    if (args.size() > 1) {
        std::fputs("Usage: Ordavis64 [IMAGE]\n", stderr);
        return kBrowserExitBadCommandLine;
    }
    COrdavisApp app(sink);
    if (!app.InitInstance(args, true, ahead))
        return kBrowserExitCannotOpen;
    QApplication::exec();
    return app.ExitInstance();
}

int RunBrowser(int argc, char** argv, CScanAhead* ahead)
{
    const QApplication application(argc, argv);
    // QApplication took its own options out of argv; the rest are passed on
    // as the bytes they are, so that a file name in any encoding still opens.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return RunBrowserWindow(args, nullptr, ahead);
}

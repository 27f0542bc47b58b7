#include "browser/frame/OrdavisApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

#include "browser/dialogs/ProgDlg.h"
#include "browser/frame/MainFrm.h"
#include "browser/help/HelpViewer.h"
#include "browser/settings/StoredSettings.h"
#include "browser/ui/MessageBoxSink.h"
#include "browser/ui/SilenceableSink.h"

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
    m_pProgress = std::make_unique<CProgressDlgFactory>();
    m_pDoc = std::make_unique<COrdavisDoc>(ReadStoredSettings(), *m_pSink, m_pProgress.get());
    m_pFrame = std::make_unique<CMainFrame>(*m_pDoc, *m_pSink, *m_pProgress);
    m_pProgress->SetOwner(m_pFrame.get());

    if (args.size() > 1)
        return false;
    if (!args.empty() && !m_pFrame->OpenAtStart(args.front(), ahead))
        return false;  // the document told the user why
    m_pFrame->FinishStart(show);
    return true;
}

int COrdavisApp::ExitInstance()
{
    if (m_pDoc == nullptr)
        return 0;
    QSettings settings;
    settings.setValue(QString::fromLatin1(kDefTextCPKey), m_pDoc->GetEbcdicCodePage());
    return 0;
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

#include "browser/OrdavisApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

#include "browser/MainFrm.h"
#include "browser/MessageBoxSink.h"
#include "browser/ProgDlg.h"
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
    m_pSink = sink;
}

COrdavisApp::~COrdavisApp()
{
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
        m_pFrame->OnDocumentChanged();
    }
    if (show) {
        m_pFrame->show();
        CWindowPlacement().Restore(QString::fromLatin1(CMainFrame::kPlacementName), m_pFrame.get(), 1);
    }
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

bool COrdavisApp::OpenDocumentFile(const std::string& path)
{
    const bool opened = m_pDoc->OnOpenDocument(path);
    if (!opened)
        m_pDoc->OnNewDocument();
    m_pFrame->OnDocumentChanged();
    return opened;
}

void COrdavisApp::CloseDocument()
{
    m_pDoc->OnFileClose();
    m_pFrame->OnDocumentChanged();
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
    const QStringList arguments = QCoreApplication::arguments();
    std::vector<std::string> args;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments.at(i).toStdString());
    return RunBrowserWindow(args, nullptr, ahead);
}

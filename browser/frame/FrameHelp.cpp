#include "browser/frame/FrameHelp.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWhatsThis>

#include "browser/help/HelpViewer.h"
#include "browser/help/HelpWindowTables.h"
#include "browser/frame/MainFrm.h"
#include "browser/frame/MyListView.h"
#include "dynamicwnd/HelpTables.h"
#include "dynamicwnd/WhatsThis.h"
#include "tape/doc/MessageSink.h"

namespace {

// The frame's controls by the ids their texts are registered under.
constexpr int kListPaneId = 0xE900;
constexpr int kDataViewId = 1001;
constexpr int kToolBarId = 0xE800;
struct CIndicator {
    const char* name;
    int paneId;
};
constexpr CIndicator kIndicators[] = {{"CAP", 0xE701}, {"NUM", 0xE702}, {"SCRL", 0xE703}};

}  // namespace

void InstallFrameContextHelp(CMainFrame& frame, CMessageSink& sink)
{
    RegisterBrowserHelpWindows();
    SetHelpTopicHandler([&sink](std::uint32_t windowHelpId, std::uint32_t topicId) {
        ShowHelpTopic(windowHelpId, topicId, sink);
    });

    ApplyWhatsThis(frame.ListView(), CHelpRequest{0, kListPaneId});
    ApplyWhatsThis(frame.DataView(), CHelpRequest{0, kDataViewId});
    ApplyWhatsThis(frame.ToolBar(), CHelpRequest{0, kToolBarId});
    QStatusBar* bar = frame.statusBar();
    ApplyWhatsThis(bar, CHelpRequest{0, 0, 0, true});
    for (const CIndicator& indicator : kIndicators)
        if (auto* pane = bar->findChild<QLabel*>(QString::fromLatin1(indicator.name)))
            ApplyWhatsThis(pane, CHelpRequest{0, indicator.paneId, 0, true});

    QMenu* help = nullptr;
    for (QAction* item : frame.menuBar()->actions())
        if (item->text() == QLatin1String("&Help"))
            help = item->menu();
    QAction* whatsThis = QWhatsThis::createAction(&frame);
    whatsThis->setObjectName(QStringLiteral("WhatsThis"));
    whatsThis->setShortcutContext(Qt::WindowShortcut);
    frame.addAction(whatsThis);
    if (help != nullptr)
        help->insertAction(help->actions().value(1, nullptr), whatsThis);

    // F1 in the main window opens the manual at its contents.
    auto* contents = new QAction(&frame);
    contents->setObjectName(QStringLiteral("HelpContents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    contents->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(contents, &QAction::triggered, &frame, [&sink] { ShowHelpContents(sink); });
    frame.addAction(contents);
}

#include "browser/frame/FrameHelp.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWhatsThis>

#include <string>

#include "browser/frame/MainFrm.h"
#include "browser/frame/MyListView.h"
#include "browser/help/HelpViewer.h"
#include "browser/help/HelpWindowTables.h"
#include "browser/ui/CommandIds.h"
#include "dynamicwnd/HelpBalloon.h"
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

// F1 on a highlighted menu item opens the topic of its command; the menus
// close first, so the help window comes up in front and takes the keys.
// Shift+F1 there shows the item's What's This? text beside it.
class CMenuHelpKey final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        const Qt::KeyboardModifiers modifiers = static_cast<QKeyEvent*>(event)->modifiers();
        auto* menu = qobject_cast<QMenu*>(watched);
        QAction* item = menu != nullptr ? menu->activeAction() : nullptr;
        int command = item != nullptr ? item->data().toInt() : 0;
        if (command == 0)
            return false;
        if (modifiers == Qt::ShiftModifier && !item->whatsThis().isEmpty()) {
            QWhatsThis::showText(menu->mapToGlobal(menu->actionGeometry(item).center()), item->whatsThis(), menu);
            return true;
        }
        if (modifiers != Qt::NoModifier)
            return false;
        // The recent files share one topic.
        if (command > ID_FILE_MRU_FIRST && command < ID_FILE_MRU_FIRST + CMainFrame::kRecentFileCount)
            command = ID_FILE_MRU_FIRST;
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        RequestHelpTopic(kFrameHelpId, HelpContextId(kFrameHelpId, static_cast<std::uint32_t>(command)));
        return true;
    }
};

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

    // Menu items and toolbar buttons explain their commands (a button takes
    // the text from its action).
    for (int i = 0; i < CMainFrame::kCommandCount; ++i) {
        const CMainFrame::CCommand& command = CMainFrame::kCommands[i];
        QAction* action = command.id != 0 ? frame.Action(command.id) : nullptr;
        if (action == nullptr || command.prompt == nullptr)
            continue;
        // The prompt is the status bar's text, then the tooltip's.
        const std::string prompt = command.prompt;
        const std::size_t newline = prompt.find('\n');
        CHelpBalloon balloon;
        balloon.shown = true;
        balloon.body = prompt.substr(0, newline);
        balloon.title = newline == std::string::npos ? balloon.body : prompt.substr(newline + 1);
        action->setWhatsThis(WhatsThisText(balloon));
    }

    QMenu* help = nullptr;
    auto* menuHelpKey = new CMenuHelpKey(&frame);
    for (QAction* item : frame.menuBar()->actions()) {
        if (item->menu() != nullptr)
            item->menu()->installEventFilter(menuHelpKey);
        if (item->text() == QLatin1String("&Help"))
            help = item->menu();
    }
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

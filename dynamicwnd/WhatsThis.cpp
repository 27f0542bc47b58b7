/*
 * Turns help balloons into Qt What's This rich text and sets it on widgets. It also holds the
 * single help-topic handler in a function-local static, which RequestHelpTopic calls.
 */
#include "dynamicwnd/WhatsThis.h"

#include <QWidget>

#include "dynamicwnd/DlgCtrlId.h"
#include "dynamicwnd/HelpTables.h"

namespace {

HelpTopicHandler& Handler()
{
    static HelpTopicHandler handler;
    return handler;
}

// Escaping runs before the newlines become <br>, so markup in a help text shows literally while
// the line breaks survive.
QString Html(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

}  // namespace

QString WhatsThisText(const CHelpBalloon& balloon)
{
    // An empty string clears the widget's What's This text, so a widget for control -1 shows
    // nothing of its own.
    if (!balloon.shown)
        return QString();
    return QStringLiteral("<b>%1</b><p>%2</p>").arg(Html(balloon.title), Html(balloon.body));
}

void ApplyWhatsThis(QWidget* widget, const CHelpRequest& request)
{
    widget->setWhatsThis(WhatsThisText(LookupHelpBalloon(request)));
}

void ApplyWhatsThis(QWidget* window, std::uint32_t windowHelpId)
{
    // The window itself is asked with control 0 and its own context id, so the lookup uses that id
    // instead of building one from a control.
    ApplyWhatsThis(window, CHelpRequest{windowHelpId, 0, HelpContextId(windowHelpId)});
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // findChildren searches recursively, so nested widgets get texts too; id 0 is skipped,
        // while id -1 goes on and receives an empty text.
        const int id = GetDlgCtrlID(child);
        if (id != 0)
            ApplyWhatsThis(child, CHelpRequest{windowHelpId, id});
    }
}

void SetHelpTopicHandler(HelpTopicHandler handler)
{
    Handler() = std::move(handler);
}

void RequestHelpTopic(std::uint32_t windowHelpId, std::uint32_t topicId)
{
    // An empty std::function means no handler is set; the request is then dropped.
    if (Handler())
        Handler()(windowHelpId, topicId);
}

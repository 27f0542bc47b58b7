#include "browser/dialogs/MyFontDialog.h"

#include <QShortcut>
#include <QWhatsThis>
#include <cmath>
#include <string>

#include "browser/ui/WindowPlacement.h"
#include "dynamicwnd/HelpTables.h"
#include "dynamicwnd/WhatsThis.h"

CMyFontDialog::CMyFontDialog(const QString& caption, const QFont& initial, QWidget* parent)
    : QFontDialog(initial, parent), m_strCaption(caption)
{
    // Our own dialog (not the desktop's), so that the fixed-pitch filter,
    // caption and remembered position all apply.
    setOptions(QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
    setCurrentFont(initial);
    setWindowTitle(m_strCaption);
}

void CMyFontDialog::SetHelpCommand(std::uint32_t commandId, const char* prompt)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    // The font chooser's own controls carry no texts: a What's This? click on
    // any of them shows the dialog's.
    const std::string text = prompt;
    const std::size_t newline = text.rfind('\n');
    CHelpBalloon balloon;
    balloon.shown = true;
    balloon.title = newline == std::string::npos ? text : text.substr(newline + 1);
    balloon.body = newline == std::string::npos ? std::string() : text.substr(0, newline);
    setWhatsThis(WhatsThisText(balloon));
    // Shortcuts, as a focused edit or list takes the key presses it is sent.
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), this), &QShortcut::activated, this,
            [] { QWhatsThis::enterWhatsThisMode(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            [commandId] { RequestHelpTopic(kFrameHelpId, HelpContextId(kFrameHelpId, commandId)); });
}

int CMyFontDialog::WholePoints(const QFont& font)
{
    const int tenths = static_cast<int>(std::lround(font.pointSizeF() * 10.0));
    return tenths / 10;
}

void CMyFontDialog::showEvent(QShowEvent* event)
{
    QFontDialog::showEvent(event);
    if (!m_bRestored) {
        m_bRestored = true;
        CWindowPlacement().Restore(m_strCaption, this, 1);
    }
}

void CMyFontDialog::done(int result)
{
    QFontDialog::done(result);
    CWindowPlacement().Save(m_strCaption, this);
}

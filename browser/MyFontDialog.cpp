/*
 * Wraps the Qt font dialog so it lists only fixed-pitch fonts under a given caption, which also
 * keys the window position that is restored on the first show and saved on each close.
 */
#include "browser/MyFontDialog.h"

#include <cmath>

#include "browser/WindowPlacement.h"

CMyFontDialog::CMyFontDialog(const QString& caption, const QFont& initial, QWidget* parent)
    : QFontDialog(initial, parent), m_strCaption(caption)
{
    // Our own dialog (not the desktop's), so that the fixed-pitch filter,
    // caption and remembered position all apply.
    setOptions(QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
    setCurrentFont(initial);
    setWindowTitle(m_strCaption);
}

int CMyFontDialog::WholePoints(const QFont& font)
{
    // Rounding to tenths first keeps 9.96 points at 10 (99.6 rounds to 100), where truncating the
    // size directly would give 9.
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

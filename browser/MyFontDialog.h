#pragma once
// The font chooser of Display Font and Printer Font: fixed-pitch fonts only,
// starting on the current font, with its own caption, under which it also
// remembers where it was shown.

#include <QFontDialog>
#include <QString>

class CMyFontDialog final : public QFontDialog {
public:
    CMyFontDialog(const QString& caption, const QFont& initial, QWidget* parent);

    // The chosen size in whole points: tenths of a point divided by 10, so
    // 9.5 points become 9.
    [[nodiscard]] static int WholePoints(const QFont& font);

    void done(int result) override;

    QString m_strCaption;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_bRestored = false;
};

#pragma once
// The font chooser of Display Font and Printer Font: fixed-pitch fonts only,
// starting on the current font, with its own caption, under which it also
// remembers where it was shown. F1 opens the command's help topic, and
// Shift+F1 or the caption's "?" explain the dialog.

#include <QFontDialog>
#include <QString>
#include <cstdint>

class CMyFontDialog final : public QFontDialog {
public:
    CMyFontDialog(const QString& caption, const QFont& initial, QWidget* parent);

    // The command that opened the dialog: its help topic and its prompt
    // ("body\ntitle", as the command table holds it) as What's This text.
    void SetHelpCommand(std::uint32_t commandId, const char* prompt);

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

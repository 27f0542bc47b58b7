#include "browser/ui/MessageBoxSink.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QString>

#include "browser/ui/LocalNames.h"

namespace {

// Room for the close button, the window menu and the frame's edges on a
// title bar, beyond the caption's text.
constexpr int kTitleBarButtonsWidth = 140;

}  // namespace

void CMessageBoxSink::ShowMessage(EMessageIcon icon, const std::string& caption, const std::string& text)
{
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case EMessageIcon::Error: boxIcon = QMessageBox::Critical; break;
    case EMessageIcon::Warning: boxIcon = QMessageBox::Warning; break;
    case EMessageIcon::Information: boxIcon = QMessageBox::Information; break;
    case EMessageIcon::None: break;
    }
    // The document's own words are plain ASCII; anything beyond is a file
    // name it quotes, in the file system's bytes.
    QMessageBox box(boxIcon, DecodeLocalName(caption), DecodeLocalName(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    // A short text ("Not found") would make the box narrower than its
    // caption, which the window manager then cuts ("O... 64"): the box is at
    // least as wide as the caption and the title bar's buttons need.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int captionWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle());
        grid->addItem(new QSpacerItem(captionWidth + kTitleBarButtonsWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

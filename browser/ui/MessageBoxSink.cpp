#include "browser/ui/MessageBoxSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "browser/ui/LocalNames.h"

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
    box.exec();
}

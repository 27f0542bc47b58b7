#include "browser/MessageBoxSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

void CMessageBoxSink::ShowMessage(EMessageIcon icon, const std::string& caption, const std::string& text)
{
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case EMessageIcon::Error: boxIcon = QMessageBox::Critical; break;
    case EMessageIcon::Warning: boxIcon = QMessageBox::Warning; break;
    case EMessageIcon::Information: boxIcon = QMessageBox::Information; break;
    case EMessageIcon::None: break;
    }
    // The document's texts are in the ANSI code page (Windows-1252), whose
    // printable range below 0x80 is what every message uses; Latin-1 is the
    // closest lossless reading for the rest.
    QMessageBox box(boxIcon, QString::fromLatin1(caption.c_str()), QString::fromLatin1(text.c_str()), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

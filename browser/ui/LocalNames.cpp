/*
 * Converts file names between bytes and QString through QFile's local 8-bit name encoding.
 */
#include "browser/ui/LocalNames.h"

#include <QByteArray>
#include <QFile>

QString DecodeLocalName(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string EncodeLocalName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

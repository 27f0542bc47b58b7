#pragma once
// File names travel through the document as the bytes the file system holds,
// in the local 8-bit encoding. Every place a name (or a message that quotes
// one) reaches the screen decodes it here, so the title, the recent files,
// the message boxes and the progress caption show the same characters; bytes
// that are not valid in the encoding show as replacement characters.

#include <QString>

#include <string>

[[nodiscard]] QString DecodeLocalName(const std::string& bytes);
[[nodiscard]] std::string EncodeLocalName(const QString& name);

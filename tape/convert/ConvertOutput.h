#pragma once
// The rule every converted image is written by: never onto the image it is
// made from, never to a pipe or a device, a file already at its name left
// alone unless the caller says replace, and the image written under a
// temporary name beside its own and renamed only when whole. The converter
// and the salvage both write through it.

#include <functional>
#include <string>

#include "platform/OutputFile.h"
#include "tape/convert/TapeConvert.h"

// Where a block is, in the list's terms, for the messages.
struct CConvertPlace {
    std::int32_t file = 1;    // as the list numbers files
    std::int32_t block = 0;   // 1-based within its file
    std::int64_t offset = 0;  // of its first header in the image
};
// "file 2, block 7 (image offset 1234): " + what.
[[nodiscard]] std::string ConvertPlaceText(const CConvertPlace& place, const std::string& what);

// Why target cannot hold a block of size bytes stored as compression says, or "".
[[nodiscard]] std::string ConvertRefusal(const CConvertTarget& target, const CConvertCompression& compression,
                                         std::uint64_t size);

// Writes the image at path: isImage says whether path names the image read;
// check (may be empty) runs before anything is made at path, write then
// writes the whole image to the temporary file it is given. Each fills in
// the result's error and gives false to stop; an exception from either is
// the result's error, with the temporary file's name replaced by path.
[[nodiscard]] CConvertResult WriteImageFile(const std::string& path, platform::OutputFile::EExisting existing,
                                            bool isImage, const std::function<bool(CConvertResult&)>& check,
                                            const std::function<bool(const std::string&, CConvertResult&)>& write);

#include "tape/convert/ConvertOutput.h"

#include <filesystem>
#include <stdexcept>

#include "platform/ErrorCodes.h"
#include "utility/ErrorText.h"
#include "utility/StringPrintf.h"

namespace {

// The writer's messages name the temporary file; the user knows the target.
std::string NameTarget(std::string text, const std::string& temporary, const std::string& target)
{
    if (!temporary.empty())
        for (std::size_t at = text.find(temporary); at != std::string::npos; at = text.find(temporary, at))
            text.replace(at, temporary.size(), target), at += target.size();
    return text;
}

std::string CannotWrite(const std::string& path)
{
    return "cannot write " + path + ": " + FormatLastError(platform::GetLastError());
}

}  // namespace

std::string ConvertPlaceText(const CConvertPlace& place, const std::string& what)
{
    return StringPrintf("file %d, block %d (image offset %lld): ", place.file, place.block,
                        static_cast<long long>(place.offset)) +
           what;
}

std::string ConvertRefusal(const CConvertTarget& target, const CConvertCompression& compression, std::uint64_t size)
{
    // A chunk, or a record, of length 0 is a tapemark: an empty block
    // exists only as a compressed stream.
    if (size == 0 && compression.compression == tapewrite::Compression::None)
        return "a block of 0 bytes exists only as a compressed stream, and " + std::string(target.name) +
               (target.compressions.size() > 1 ? " with compression none" : "") + " stores blocks as they are";
    if (size > target.maxBlock)
        return StringPrintf("a block of %llu bytes; %s holds blocks of at most %zu bytes",
                            static_cast<unsigned long long>(size), std::string(target.name).c_str(), target.maxBlock);
    return {};
}

CConvertResult WriteImageFile(const std::string& path, platform::OutputFile::EExisting existing, bool isImage,
                              const std::function<bool(CConvertResult&)>& check,
                              const std::function<bool(const std::string&, CConvertResult&)>& write)
{
    CConvertResult result;
    if (isImage) {
        result.outputIsImage = true;
        result.error = path + " is the tape image itself; converting onto it would lose the tape";
        return result;
    }
    // An image is written whole and then put in place; a reader at the
    // other end of a pipe could not tell a whole image from a cut one.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (path == "-" || std::filesystem::is_fifo(status) || std::filesystem::is_character_file(status)) {
        result.error = (path == "-" ? std::string("standard output") : path) +
                       " is not a file; a converted image is written to a file only";
        return result;
    }
    // A file in the way is named at once, before a pass that may take long.
    if (existing == platform::OutputFile::EExisting::Refuse && std::filesystem::is_regular_file(status)) {
        result.outputExists = true;
        result.error = path + " already exists";
        return result;
    }

    platform::OutputFile out;
    try {
        // Nothing is made at path, not even the temporary file, before the
        // check passes.
        if (check && !check(result))
            return result;
        if (!out.Create(path, existing)) {
            if (platform::GetLastError() == platform::kErrorFileExists) {
                result.outputExists = true;
                result.error = path + " already exists";
            } else {
                result.error = CannotWrite(path);
            }
            return result;
        }
        if (!write(out.TemporaryPath(), result)) {
            out.Abandon();
            return result;
        }
    } catch (const std::exception& e) {
        result.error = NameTarget(e.what(), out.TemporaryPath(), path);
        out.Abandon();
        return result;
    }
    if (!out.Commit()) {
        result.outputExists = platform::GetLastError() == platform::kErrorFileExists;
        result.error = result.outputExists ? path + " already exists" : CannotWrite(path);
        return result;
    }
    result.ok = true;
    return result;
}

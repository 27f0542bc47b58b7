/*
 * Keeps a per-thread last error code, translates errno values into the codes declared in the
 * header, and renders any code as text. Platform calls record failures through SetLastError or
 * SetLastErrorFromErrno, and callers read them back on the same thread with GetLastError. Because
 * the store is thread_local, a code set on one thread is never seen by another. ErrorText accepts
 * both the named codes and the kErrnoBase-offset codes that MapErrno makes for unmapped errno
 * values.
 */
#include "platform/ErrorCodes.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {
// Each thread starts at kErrorSuccess. A successful call that sets nothing, such as File::Read,
// leaves an earlier failure in place, so the value is only meaningful right after a failing call.
thread_local ErrorCode t_lastError = kErrorSuccess;
}

ErrorCode GetLastError() { return t_lastError; }

void SetLastError(ErrorCode code) { t_lastError = code; }

// Several errno values fold into one code, for example EROFS and EISDIR both become
// kErrorAccessDenied, so the mapping cannot be reversed.
ErrorCode MapErrno(int err)
{
    switch (err) {
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    // A non-blocking flock on a file another holder has locked fails with EWOULDBLOCK, so
    // File::OpenExclusiveAt reports that case as a sharing violation.
    case EWOULDBLOCK: return kErrorSharingViolation;
    case EEXIST: return kErrorFileExists;
    case EINVAL: return kErrorInvalidParameter;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return kErrorDiskFull;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case ELOOP: return kErrorCantResolveFilename;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case EIO: return kErrorIoDevice;
    case ECANCELED:
    case EINTR: return kErrorOperationAborted;
    // Unmapped values keep their identity. EXDEV becomes kErrnoBase + EXDEV, and ErrorText
    // subtracts the base again to get strerror(EXDEV).
    default: return kErrnoBase + static_cast<ErrorCode>(err);
    }
}

// Returns the stored code so a caller can record and test it in one expression.
ErrorCode SetLastErrorFromErrno(int err)
{
    t_lastError = MapErrno(err);
    return t_lastError;
}

// Named codes get fixed English text. Codes above kErrnoBase come back through strerror, whose
// wording follows the C library and locale. Anything else, including kErrnoBase itself, gets a
// generic message carrying its decimal number.
std::string ErrorText(ErrorCode code)
{
    switch (code) {
    case kErrorSuccess: return "The operation completed successfully.";
    case kErrorFileNotFound: return "The system cannot find the file specified.";
    case kErrorPathNotFound: return "The system cannot find the path specified.";
    case kErrorTooManyOpenFiles: return "The system cannot open the file.";
    case kErrorAccessDenied: return "Access is denied.";
    case kErrorInvalidHandle: return "The handle is invalid.";
    case kErrorNotEnoughMemory: return "Not enough memory resources are available to process this command.";
    case kErrorInvalidData: return "The data is invalid.";
    case kErrorWriteProtect: return "The media is write protected.";
    case kErrorSharingViolation:
        return "The process cannot access the file because it is being used by another process.";
    case kErrorLockViolation:
        return "The process cannot access the file because another process has locked a portion of the file.";
    case kErrorHandleEof: return "Reached the end of the file.";
    case kErrorFileExists: return "The file exists.";
    case kErrorInvalidParameter: return "The parameter is incorrect.";
    case kErrorDiskFull: return "There is not enough space on the disk.";
    case kErrorInvalidName: return "The filename, directory name, or volume label syntax is incorrect.";
    case kErrorNegativeSeek:
        return "An attempt was made to move the file pointer before the beginning of the file.";
    case kErrorDirNotEmpty: return "The directory is not empty.";
    case kErrorBadPathName: return "The specified path is invalid.";
    case kErrorAlreadyExists: return "Cannot create a file when that file already exists.";
    case kErrorFilenameTooLong: return "The filename or extension is too long.";
    case kErrorDirectory: return "The directory name is invalid.";
    case kErrorOperationAborted:
        return "The I/O operation has been aborted because of either a thread exit or an application request.";
    case kErrorIoDevice: return "The request could not be performed because of an I/O device error.";
    case kErrorCantResolveFilename: return "The name of the file cannot be resolved by the system.";
    default: break;
    }
    if (code > kErrnoBase)
        return std::strerror(static_cast<int>(code - kErrnoBase));
    // For example, code 7 matches no case and is not above kErrnoBase, so it reads "Unknown error
    // 7.".
    return "Unknown error " + std::to_string(code) + ".";
}

}  // namespace platform

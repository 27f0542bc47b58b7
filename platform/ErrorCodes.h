#pragma once
// System error codes as the programs' texts and tests know them. errno values
// are mapped to these at the edge of the platform layer; an errno without a
// mapping becomes kErrnoBase + errno, whose text is strerror's.

#include <cstdint>
#include <string>

namespace platform {

using ErrorCode = std::uint32_t;

inline constexpr ErrorCode kErrorSuccess = 0;
inline constexpr ErrorCode kErrorFileNotFound = 2;
inline constexpr ErrorCode kErrorPathNotFound = 3;
inline constexpr ErrorCode kErrorTooManyOpenFiles = 4;
inline constexpr ErrorCode kErrorAccessDenied = 5;
inline constexpr ErrorCode kErrorInvalidHandle = 6;
inline constexpr ErrorCode kErrorNotEnoughMemory = 8;
inline constexpr ErrorCode kErrorInvalidData = 13;
inline constexpr ErrorCode kErrorWriteProtect = 19;
inline constexpr ErrorCode kErrorSharingViolation = 32;
inline constexpr ErrorCode kErrorLockViolation = 33;
inline constexpr ErrorCode kErrorHandleEof = 38;
inline constexpr ErrorCode kErrorFileExists = 80;
inline constexpr ErrorCode kErrorInvalidParameter = 87;
inline constexpr ErrorCode kErrorDiskFull = 112;
inline constexpr ErrorCode kErrorInvalidName = 123;
inline constexpr ErrorCode kErrorNegativeSeek = 131;
inline constexpr ErrorCode kErrorDirNotEmpty = 145;
inline constexpr ErrorCode kErrorBadPathName = 161;
inline constexpr ErrorCode kErrorAlreadyExists = 183;
inline constexpr ErrorCode kErrorFilenameTooLong = 206;
inline constexpr ErrorCode kErrorDirectory = 267;
inline constexpr ErrorCode kErrorOperationAborted = 995;
inline constexpr ErrorCode kErrorIoDevice = 1117;
inline constexpr ErrorCode kErrorCantResolveFilename = 1921;
inline constexpr ErrorCode kErrnoBase = 0x20000000;

// The calling thread's last error, as the operations of this layer leave it.
[[nodiscard]] ErrorCode GetLastError();
void SetLastError(ErrorCode code);

// Maps an errno value to a code above, and records it as the last error.
ErrorCode SetLastErrorFromErrno(int err);
[[nodiscard]] ErrorCode MapErrno(int err);

// The established English system text of a code, without a trailing newline.
[[nodiscard]] std::string ErrorText(ErrorCode code);

}  // namespace platform

#pragma once
// The temporary files outputs are being written under, and their removal when
// a signal ends the program: SIGTERM, SIGHUP or a Ctrl+C that nothing takes
// as a cancel must not leave a ".NAME.XXXXXX" behind. A file-size limit
// (SIGXFSZ) is made a write error, which the output reports and cleans up
// like any other.

namespace platform {

// Notes path (valid until Forget) as a temporary file to remove on a signal.
// At most kMaxTemporaryFiles at once; beyond that they go unnoted.
inline constexpr int kMaxTemporaryFiles = 16;
void NoteTemporaryFile(const char* path);
void ForgetTemporaryFile(const char* path);

// Installs the handlers, once per process. A handled signal removes the noted
// files, then ends the program as the signal would have.
void RemoveTemporaryFilesOnSignals();

}  // namespace platform

#pragma once
// Ctrl+C as the Cancel button of a long job: while an object of this class
// lives, SIGINT only records a request that the job's cancel poll takes. A
// second Ctrl+C before the first was taken ends the program as usual, so a
// job that no longer polls can still be stopped.

#include "browser/cli/ExitStatus.h"

// A command that was cancelled ends with kExitInterrupted and says so in
// these words: the system's text for a cancelled operation speaks of threads
// and applications.
inline constexpr const char* kInterruptedText = "Interrupted.";

class CInterruptCancel {
public:
    CInterruptCancel();
    ~CInterruptCancel();
    CInterruptCancel(const CInterruptCancel&) = delete;
    CInterruptCancel& operator=(const CInterruptCancel&) = delete;

    // True once for every request made since the last call.
    [[nodiscard]] static bool TakeRequest();
};

#include "platform/TemporaryFiles.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace platform {

namespace {

// Slots a signal handler can read without a lock: unlink is all it does.
std::atomic<const char*> g_files[kMaxTemporaryFiles];

extern "C" void RemoveAndEnd(int signal)
{
    for (std::atomic<const char*>& file : g_files)
        if (const char* path = file.exchange(nullptr))
            ::unlink(path);
    // The status a shell shows for the signal, as without this handler.
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
}

}  // namespace

void NoteTemporaryFile(const char* path)
{
    for (std::atomic<const char*>& file : g_files) {
        const char* none = nullptr;
        if (file.compare_exchange_strong(none, path))
            return;
    }
}

void ForgetTemporaryFile(const char* path)
{
    for (std::atomic<const char*>& file : g_files) {
        const char* noted = path;
        if (file.compare_exchange_strong(noted, nullptr))
            return;
    }
}

void RemoveTemporaryFilesOnSignals()
{
    static const bool installed = [] {
        struct sigaction action = {};
        action.sa_handler = RemoveAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
            // A signal the caller's parent chose to ignore stays ignored.
            struct sigaction current = {};
            if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
                ::sigaction(signal, &action, nullptr);
        }
        // Past a file-size limit a write then fails with EFBIG, which the
        // output reports as "File too large" and cleans up after.
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
        return true;
    }();
    (void)installed;
}

}  // namespace platform

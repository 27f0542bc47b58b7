/*
 * Turns SIGINT into a flag that a long job polls. The constructor installs the handler and saves
 * the previous one, the destructor restores it, and TakeRequest reads and clears the flag.
 */
#include "browser/cli/InterruptCancel.h"

#include <csignal>

#include <signal.h>

namespace {

// volatile sig_atomic_t lets the handler and the polling code share the flag.
volatile std::sig_atomic_t g_requested = 0;
struct sigaction g_previous;

extern "C" void OnInterrupt(int signal)
{
    if (g_requested != 0) {
        // Nobody took the first request: give the user the plain Ctrl+C.
        ::sigaction(SIGINT, &g_previous, nullptr);
        ::raise(signal);
        return;
    }
    g_requested = 1;
}

}  // namespace

CInterruptCancel::CInterruptCancel()
{
    g_requested = 0;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &g_previous);
}

CInterruptCancel::~CInterruptCancel()
{
    ::sigaction(SIGINT, &g_previous, nullptr);
    g_requested = 0;
}

bool CInterruptCancel::TakeRequest()
{
    if (g_requested == 0)
        return false;
    g_requested = 0;
    return true;
}

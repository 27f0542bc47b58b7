// The window module's entry point, which Ordavis64 finds by name after
// loading the module. Everything else in the module stays hidden.

#include <type_traits>

#include "browser/frame/OrdavisApp.h"
#include "browser/program/WindowModule.h"

extern "C" __attribute__((visibility("default"))) int OrdavisWindowMain(int argc, char** argv, CScanAhead* ahead)
{
    return RunBrowser(argc, argv, ahead);
}

static_assert(std::is_same_v<decltype(&OrdavisWindowMain), OrdavisWindowMainFn>);

/*
 * Finds the running program's directory and loads the window module from there with dlopen,
 * returning either the requested entry symbol or the reason it failed. LoadProgramWindowModule
 * tries the module beside the executable first, then the installed subdirectory.
 */
#include "browser/program/WindowModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string RunningExecutableDirectory(std::string& error)
{
    char buffer[PATH_MAX + 1];
    // readlink writes no terminating null, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) {
        error = std::string("cannot read /proc/self/exe: ") + std::strerror(errno);
        return {};
    }
    const std::string path(buffer, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (path.front() != '/' || slash == std::string::npos) {
        error = "/proc/self/exe is not an absolute path: " + path;
        return {};
    }
    // "/usr/bin/Ordavis64" gives "/usr/bin", and a program directly under the root gives "/".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

CWindowModule LoadWindowModule(const std::string& directory, const char* entryName)
{
    CWindowModule module;
    module.path = directory;
    if (module.path.empty() || module.path.back() != '/')
        module.path += '/';
    module.path += kWindowModuleFileName;
    // A relative path would let dlopen search LD_LIBRARY_PATH and the cache,
    // or resolve against the current directory.
    if (module.path.front() != '/') {
        module.error = "not an absolute path";
        return module;
    }
    // RTLD_NOW resolves every symbol at load time, so a missing library fails here rather than
    // partway through a run.
    void* handle = ::dlopen(module.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        module.error = why != nullptr ? why : "unknown error";
        return module;
    }
    ::dlerror();
    void* entry = ::dlsym(handle, entryName);
    if (entry == nullptr) {
        const char* why = ::dlerror();
        module.error = why != nullptr ? why : std::string(entryName) + ": no such symbol";
        ::dlclose(handle);
        return module;
    }
    module.symbol = entry;
    // Only the window entry is typed into entry. Other names, such as the print entry, come back
    // only as symbol.
    if (std::string(entryName) == kWindowEntryName)
        module.entry = reinterpret_cast<OrdavisWindowMainFn>(entry);
    return module;
}

CWindowModule LoadProgramWindowModule(const std::string& directory)
{
    const CWindowModule beside = LoadWindowModule(directory);
    if (beside.entry != nullptr)
        return beside;
    const CWindowModule installed = LoadWindowModule(directory + "/" + kInstalledModuleDirectory);
    // When neither attempt gives an entry, the first attempt is returned, so its path and error
    // are the ones reported.
    return installed.entry != nullptr ? installed : beside;
}

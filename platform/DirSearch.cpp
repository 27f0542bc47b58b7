#include "platform/DirSearch.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

namespace platform {

bool MatchWildcard(std::string_view pattern, std::string_view name)
{
    // Iterative match with one backtrack point for the last '*'.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

void SplitPattern(const std::string& pattern, std::string* directory, std::string* name)
{
    const auto slash = pattern.rfind('/');
    if (slash == std::string::npos) {
        directory->clear();
        *name = pattern;
    } else {
        *directory = pattern.substr(0, slash + 1);
        *name = pattern.substr(slash + 1);
    }
}

namespace {

std::string AbsoluteDirectory(const std::string& directory)
{
    std::error_code ec;
    std::filesystem::path dir = directory.empty() ? std::filesystem::path(".") : std::filesystem::path(directory);
    std::filesystem::path abs = std::filesystem::absolute(dir, ec);
    if (ec)
        abs = dir;
    std::string text = abs.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

}  // namespace

std::vector<DirEntry> FindFiles(const std::string& pattern)
{
    std::string directory, namePattern;
    SplitPattern(pattern, &directory, &namePattern);
    std::vector<DirEntry> found;
    if (namePattern.empty())
        return found;

    const std::string openDir = directory.empty() ? std::string(".") : directory;
    DIR* dir = ::opendir(openDir.c_str());
    if (dir == nullptr)
        return found;
    const std::string absolute = AbsoluteDirectory(directory);
    const std::string prefix = absolute == "/" ? absolute : absolute + "/";
    while (dirent* ent = ::readdir(dir)) {
        std::string_view entName(ent->d_name);
        if (entName == "." || entName == "..")
            continue;
        if (!MatchWildcard(namePattern, entName))
            continue;
        DirEntry entry;
        entry.name = std::string(entName);
        entry.path = prefix + entry.name;
        const std::string local = directory + entry.name;
        struct stat lst {};
        struct stat st {};
        if (::lstat(local.c_str(), &lst) != 0) {
            continue;  // vanished between readdir and lstat
        }
        const bool isLink = S_ISLNK(lst.st_mode);
        const bool targetKnown = !isLink || ::stat(local.c_str(), &st) == 0;
        const struct stat& target = isLink ? st : lst;
        if (!targetKnown) {
            // A dangling link: offered as a file, so that opening it reports why.
            entry.isSystem = false;
        } else if (S_ISDIR(target.st_mode)) {
            entry.isDirectory = !isLink;
            entry.isSystem = isLink;
        } else if (!S_ISREG(target.st_mode)) {
            entry.isSystem = true;
        }
        found.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return found;
}

}  // namespace platform

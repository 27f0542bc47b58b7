/*
 * Splits a path at its last '/' into a directory, which keeps that slash, and a name, then splits
 * the name at its last dot into base name and extension; the drive always stays empty.
 */
#include "utility/SplitPath.h"

CSplitPath::CSplitPath(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    m_dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // A leading dot starts a hidden name, not an extension.
    const auto dot = name.rfind('.');
    // "/a/b.tar.gz" gives "/a/", "b.tar" and ".gz"; ".bashrc" is a name only; "b." has the
    // extension ".".
    if (dot == std::string::npos || dot == 0) {
        m_fname = name;
    } else {
        m_fname = name.substr(0, dot);
        m_ext = name.substr(dot);
    }
}

std::string GetFullPathOnly(const std::string& path)
{
    CSplitPath split(path);
    return split.GetDrive() + split.GetDir();
}

std::string GetFileNameAndExt(const std::string& path)
{
    CSplitPath split(path);
    return split.GetFName() + split.GetExt();
}

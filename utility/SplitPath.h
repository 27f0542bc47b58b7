#pragma once
// Splitting a path into directory, name and extension.

#include <string>

class CSplitPath {
public:
    explicit CSplitPath(const std::string& path);

    [[nodiscard]] const std::string& GetDrive() const { return m_drive; }  // always empty on POSIX
    [[nodiscard]] const std::string& GetDir() const { return m_dir; }      // with its trailing '/'
    [[nodiscard]] const std::string& GetFName() const { return m_fname; }
    [[nodiscard]] const std::string& GetExt() const { return m_ext; }      // with its leading '.'

private:
    std::string m_drive, m_dir, m_fname, m_ext;
};

// The drive and directory of a path, with the trailing '/'.
[[nodiscard]] std::string GetFullPathOnly(const std::string& path);
// The file name with its extension.
[[nodiscard]] std::string GetFileNameAndExt(const std::string& path);

#pragma once
// A fresh directory under the test temp folder, removed with everything in it
// when the object goes.

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::string& Path() const { return m_path; }
    // Path() + "/" + name.
    [[nodiscard]] std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Creates (or replaces) a file with the given contents.
    void WriteFile(const std::string& name, const std::string& contents) const;

private:
    std::string m_path;
};

#include "tests/platform/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

TempDir::TempDir()
{
    std::string pattern = std::filesystem::absolute(::testing::TempDir()).string();
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    pattern += "ordavis-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed for " + pattern);
    m_path = std::filesystem::canonical(pattern).string();
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void TempDir::WriteFile(const std::string& name, const std::string& contents) const
{
    std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out)
        throw std::runtime_error("cannot write " + (*this / name));
}

#pragma once
// The four version numbers of a shared library, read from the version text
// the library itself reports: "1.0.8, 13-Jul-2019" is 1.0.8.0. The file name
// the loader opened is not asked: a library's file can be named for its
// interface (libbz2.so.1.0.4 holds bzip2 1.0.8). No text, or one that does
// not begin with a number, is 0.0.0.0.

#include <array>
#include <cstdint>
#include <string>

struct CModuleVersion {
    std::array<std::uint16_t, 4> numbers{};

    [[nodiscard]] static CModuleVersion FromVersionText(const std::string& text);
};

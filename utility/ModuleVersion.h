#pragma once
// The four version numbers of a shared library, read from the name of the
// file the loader really opened: "libz.so.1.2.13" is 1.2.13.0. A library
// that is not loaded, or whose file name carries no version, is 0.0.0.0.

#include <array>
#include <cstdint>
#include <string>

struct CModuleVersion {
    std::array<std::uint16_t, 4> numbers{};

    [[nodiscard]] static CModuleVersion FromFileName(const std::string& path);
};

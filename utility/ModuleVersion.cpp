#include "utility/ModuleVersion.h"

#include <cstdlib>

CModuleVersion CModuleVersion::FromFileName(const std::string& path)
{
    CModuleVersion version;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t so = name.find(".so.");
    if (so == std::string::npos)
        return version;
    std::size_t at = so + 4;
    for (std::size_t i = 0; i < version.numbers.size() && at < name.size(); ++i) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(name.c_str() + at, &end, 10);
        if (end == name.c_str() + at || value > 0xFFFF)
            return CModuleVersion{};
        version.numbers[i] = static_cast<std::uint16_t>(value);
        at = static_cast<std::size_t>(end - name.c_str());
        if (at < name.size() && name[at] != '.')
            return CModuleVersion{};
        ++at;
    }
    return version;
}

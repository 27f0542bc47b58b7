/*
 * Reads up to four dot-separated decimal numbers from the start of the text, stopping at the first
 * character that is neither a digit nor a dot; numbers not reached stay 0.
 */
#include "utility/ModuleVersion.h"

#include <cstddef>

CModuleVersion CModuleVersion::FromVersionText(const std::string& text)
{
    CModuleVersion version;
    std::size_t at = 0;
    for (std::size_t i = 0; i < version.numbers.size(); ++i) {
        if (at >= text.size() || text[at] < '0' || text[at] > '9')
            break;
        unsigned long value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= 0xFFFF)
            value = value * 10 + static_cast<unsigned long>(text[at++] - '0');
        if (value > 0xFFFF)
            return CModuleVersion{};
        version.numbers[i] = static_cast<std::uint16_t>(value);
        if (at >= text.size() || text[at] != '.')
            break;
        ++at;
    }
    return version;
}

/*
 * Accepts a text only when it is non-empty and every character is a hex digit.
 */
#include "utility/HexString.h"

#include <cctype>

bool IsHexString(const char* text, int /*flags*/)
{
    if (text == nullptr || *text == '\0')
        return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (!std::isxdigit(static_cast<unsigned char>(*p)))
            return false;
    }
    return true;
}

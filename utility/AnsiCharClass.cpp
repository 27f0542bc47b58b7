/*
 * Lower-cases Windows-1252 bytes and tells its letters and digits apart, using fixed ranges plus
 * switches for the letters the page places between 0x80 and 0xBF.
 */
#include "utility/AnsiCharClass.h"

std::uint8_t AnsiToLower(std::uint8_t ch)
{
    // 0xC0..0xDE minus 0xD7 are capitals whose small form lies 0x20 higher, as for 'A'..'Z': 0xC9
    // becomes 0xE9.
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7))
        return static_cast<std::uint8_t>(ch + 0x20);
    switch (ch) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return ch;
    }
}

bool IsAnsiAlnum(std::uint8_t ch)
{
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        return true;
    if (ch >= 0xC0)
        return ch != 0xD7 && ch != 0xF7;  // all letters but the multiplication and division signs
    switch (ch) {
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA: return true;
    default: return false;
    }
}

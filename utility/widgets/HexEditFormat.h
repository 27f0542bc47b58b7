#pragma once
// The format record that CHexEdit and its owner exchange: SetFormat applies
// the members that dwMask names, GetFormat reports every member.

#include <cstdint>

class QFont;

// dwMask bits
inline constexpr std::uint32_t HEF_STYLE = 0x80000000;
inline constexpr std::uint32_t HEF_COLORS = 0x40000000;  // the four colours
inline constexpr std::uint32_t HEF_FONT = 0x20000000;    // pLogFont
inline constexpr std::uint32_t HEF_POS = 0x04000000;          // nPos1, nPos2
inline constexpr std::uint32_t HEF_DATA = 0x02000000;         // pData, nDataLen, nPos1
inline constexpr std::uint32_t HEF_ASCIICP = 0x00800000;
inline constexpr std::uint32_t HEF_BYTESPERLINE = 0x00400000;
inline constexpr std::uint32_t HEF_BYTESPERGROUP = 0x00200000;
inline constexpr std::uint32_t HEF_TEXTCP = 0x00100000;
inline constexpr std::uint32_t HEF_AUX = 0x00040000;

// The masks the data view uses at creation.
inline constexpr std::uint32_t HEF_CREATE_DYNAMIC = 0xE4B40000;
inline constexpr std::uint32_t HEF_CREATE_FIXED = 0xE4F40000;

// dwStyle bits
inline constexpr std::uint32_t HES_HEXAREA = 0xC0000000;     // both bits: hex area shown
inline constexpr std::uint32_t HES_DYNAMICBPL = 0x10000000;  // bytes per line follow the width
inline constexpr std::uint32_t HES_BASE = 0x2F7E0000;        // always set by the view

struct HEXEDITFMT {
    std::uint32_t cbSize = sizeof(HEXEDITFMT);
    std::uint32_t dwMask = 0;
    std::uint32_t dwStyle = 0;
    const std::uint8_t* pData = nullptr;  // the control copies the bytes
    std::int64_t nDataLen = 0;
    std::int64_t nPos1 = 0;  // with HEF_DATA: -1 puts the caret at the start
    std::int64_t nPos2 = 0;
    std::uint8_t nBytesPerLine = 0;
    std::uint8_t nBytesPerGroup = 0;
    std::uint32_t crText = 0;  // 0x00BBGGRR
    std::uint32_t crBack = 0;
    std::uint32_t crSelText = 0;
    std::uint32_t crSelBack = 0;
    const QFont* pLogFont = nullptr;
    std::int32_t nAsciiCP = 0;
    std::int32_t nTextCP = 0;
    std::int32_t nAux = 0;
};

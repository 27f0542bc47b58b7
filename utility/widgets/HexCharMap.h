#pragma once
// What the text area shows for a byte: its character in the code page, or a
// dot for bytes that have no printable form there (controls, and code points
// a fixed-pitch grid cannot hold).

#include <array>
#include <cstdint>

class CHexCharMap {
public:
    static constexpr char16_t kUnprintable = u'.';

    // An unsupported code page shows as the ANSI page (Windows-1252).
    explicit CHexCharMap(int codePage = 0);

    [[nodiscard]] int CodePage() const { return m_codePage; }
    [[nodiscard]] char16_t operator[](std::uint8_t byte) const { return m_chars[byte]; }

private:
    int m_codePage;
    std::array<char16_t, 256> m_chars{};
};

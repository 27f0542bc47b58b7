/*
 * Checks and prepares find text as the dialog and headless find use it. StripHexPrefix normalises
 * a hex entry, and ValidateFindText applies the checks in a fixed order and rewrites a passing hex
 * text to "0x" and its digits. BytesAsText and BytesAsHexText turn selected block bytes into text
 * that can be proposed for a new search.
 */
#include "tape/find/FindText.h"

#include <algorithm>
#include <cctype>

#include "utility/AnsiCharClass.h"
#include "utility/CodePage.h"
#include "utility/HexString.h"
#include "utility/StringPrintf.h"

std::string StripHexPrefix(const std::string& text)
{
    std::string t = text;
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t.erase(0, 2);
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!t.empty() && blank(t.back()))
        t.pop_back();
    t.erase(t.begin(), std::find_if_not(t.begin(), t.end(), blank));
    return t;
}

bool IsValidHexFindString(const std::string& text)
{
    return IsHexString(text.c_str(), 0) && text.size() <= kMaxHexDigits && text.size() % 2 == 0;
}

bool IsWordText(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return IsAnsiWordChar(static_cast<std::uint8_t>(c)); });
}

std::string ValidateFindText(std::string& text, bool hex, bool wholeWord)
{
    const std::string t = StripHexPrefix(text);
    if (hex) {
        if (IsValidHexFindString(t)) {
            text = "0x" + t;
            return {};
        }
        // The long message needs more than twice the digit limit: 66 digits give kInvalidHex, 130
        // give kInvalidHexTooLong.
        return t.size() > 2 * kMaxHexDigits ? kInvalidHexTooLong : kInvalidHex;
    }
    // Text checks use the text as entered, not stripped, so blanks count and are kept; empty comes
    // first, then whole word, then length, so a long non-word text gets the whole-word message.
    if (text.empty())
        return kEnterValue;
    if (wholeWord && !IsWordText(text))
        return kEnterWholeWord;
    // The length is in bytes of the ANSI text.
    if (text.size() > kMaxFindTextLength)
        return StringPrintf(kTextTooLongFormat, static_cast<int>(kMaxFindTextLength));
    return {};
}

std::string BytesAsText(const std::uint8_t* bytes, std::size_t length, const CTextCodePages& pages)
{
    std::string text(reinterpret_cast<const char*>(bytes), length);
    auto* data = reinterpret_cast<std::uint8_t*>(text.data());
    if (pages.ebcdic)
        TranslateString(data, pages.asciiCodePage, data, pages.ebcdicCodePage, length);
    // Zeros become 0xFF just as CTextMatcher reads them, so the proposed text matches the same
    // block bytes.
    std::replace(text.begin(), text.end(), '\0', '\xFF');
    return text;
}

std::string BytesAsHexText(const std::uint8_t* bytes, std::size_t length)
{
    std::string text = "0x";
    // A 40-byte selection gives "0x" and 64 digits, which IsValidHexFindString still accepts.
    for (std::size_t k = 0; k < std::min(length, kMaxProposedHexBytes); ++k)
        text += StringPrintf("%02X", bytes[k]);
    return text;
}

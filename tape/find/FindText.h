#pragma once
// The find text and its checks, as the Find dialog and the headless --find
// apply them: hex strings, whole words, lengths, and the text a selection of
// block bytes proposes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tape/find/BlockMatcher.h"

inline constexpr std::size_t kMaxFindTextLength = 64;
inline constexpr std::size_t kMaxHexDigits = 64;
// Hex digits of a selection proposed as find text: 32 bytes.
inline constexpr std::size_t kMaxProposedHexBytes = kMaxHexDigits / 2;

inline constexpr const char* kInvalidHexTooLong = "Invalid hex string (too long)";
inline constexpr const char* kInvalidHex = "Invalid hex string";
inline constexpr const char* kEnterValue = "Please enter a value to search for";
inline constexpr const char* kEnterWholeWord = "Please enter a whole word";
inline constexpr const char* kTextTooLongFormat = "Please enter a string not longer than %d characters";

// The text without a leading "0x" (any case) and without surrounding blanks.
[[nodiscard]] std::string StripHexPrefix(const std::string& text);
// At most 64 hex digits, an even number of them, nothing else.
[[nodiscard]] bool IsValidHexFindString(const std::string& text);
// A text made of word characters only (and not empty).
[[nodiscard]] bool IsWordText(const std::string& text);

// Checks the find text as the dialog's OK does; empty when it passes, else
// the message to show. A hex text that passes becomes "0x" and its digits.
[[nodiscard]] std::string ValidateFindText(std::string& text, bool hex, bool wholeWord);

// Selected block bytes as find text: translated from EBCDIC when the data is
// shown as EBCDIC, every zero byte read as 0xFF.
[[nodiscard]] std::string BytesAsText(const std::uint8_t* bytes, std::size_t length, const CTextCodePages& pages);
// "0x" and the first 32 bytes as two upper-case hex digits each.
[[nodiscard]] std::string BytesAsHexText(const std::uint8_t* bytes, std::size_t length);

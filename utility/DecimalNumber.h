#pragma once
// The one reader of numbers the user types: a whole text of decimal digits
// (a minus sign only where T is signed), nothing before or after.

#include <charconv>
#include <optional>
#include <string_view>

// The number, or nothing when the text is empty, holds anything else or
// does not fit T.
template <class T>
[[nodiscard]] std::optional<T> ParseDecimal(std::string_view text)
{
    T value{};
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, value);
    if (first == last || result.ec != std::errc() || result.ptr != last)
        return std::nullopt;
    return value;
}

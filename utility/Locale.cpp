#include "utility/Locale.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <locale.h>

namespace {

struct NumericConventions {
    std::string thousandsSep;
    std::string decimalPoint = ".";
    std::string grouping;
};

// LC_NUMERIC as the environment sets it (LC_ALL, LC_NUMERIC, LANG); a locale
// the machine does not know leaves plain digits with a "." decimal point.
NumericConventions EnvironmentConventions()
{
    NumericConventions conventions;
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return conventions;
    locale_t previous = ::uselocale(loc);
    const lconv* lc = std::localeconv();
    conventions.thousandsSep = lc->thousands_sep != nullptr ? lc->thousands_sep : "";
    conventions.decimalPoint = lc->decimal_point != nullptr && *lc->decimal_point != '\0' ? lc->decimal_point : ".";
    conventions.grouping = lc->grouping != nullptr ? lc->grouping : "";
    ::uselocale(previous);
    ::freelocale(loc);
    return conventions;
}

// Rounds a plain decimal text ("123.4567") to the given number of decimals,
// half away from zero, and pads it with zeros to exactly that many.
void RoundDecimalText(std::string* integer, std::string* fraction, int decimals)
{
    const auto keep = static_cast<std::size_t>(decimals);
    bool carry = fraction->size() > keep && (*fraction)[keep] >= '5';
    fraction->resize(keep, '0');
    for (auto it = fraction->rbegin(); carry && it != fraction->rend(); ++it) {
        carry = *it == '9';
        *it = carry ? '0' : static_cast<char>(*it + 1);
    }
    for (auto it = integer->rbegin(); carry && it != integer->rend(); ++it) {
        carry = *it == '9';
        *it = carry ? '0' : static_cast<char>(*it + 1);
    }
    if (carry)
        integer->insert(integer->begin(), '1');
}

}  // namespace

CLocale::CLocale()
{
    NumericConventions conventions = EnvironmentConventions();
    m_thousandsSep = std::move(conventions.thousandsSep);
    m_decimalPoint = std::move(conventions.decimalPoint);
    m_grouping = std::move(conventions.grouping);
}

CLocale::CLocale(std::string thousandsSep, std::string decimalPoint, std::string grouping)
    : m_thousandsSep(std::move(thousandsSep)), m_decimalPoint(std::move(decimalPoint)), m_grouping(std::move(grouping))
{
}

std::string CLocale::Group(const std::string& digits) const
{
    if (m_thousandsSep.empty())
        return digits;
    // Group sizes from the right, as localeconv() describes them: each entry
    // is the size of the next group, the last one repeats, CHAR_MAX ends the
    // grouping.
    std::size_t end = digits.size();
    std::size_t index = 0;
    int size = 0;
    std::string groups;
    while (end > 0) {
        if (index < m_grouping.size() && m_grouping[index] != '\0')
            size = static_cast<unsigned char>(m_grouping[index++]);
        else
            index = m_grouping.size();
        if (size <= 0 || size == CHAR_MAX || static_cast<std::size_t>(size) >= end)
            break;
        groups.insert(0, m_thousandsSep + digits.substr(end - static_cast<std::size_t>(size), static_cast<std::size_t>(size)));
        end -= static_cast<std::size_t>(size);
    }
    return digits.substr(0, end) + groups;
}

std::string CLocale::FormatNumber(std::int32_t value) const { return FormatNumber(static_cast<std::int64_t>(value)); }

std::string CLocale::FormatNumber(std::int64_t value) const
{
    // The magnitude in unsigned arithmetic, so that INT64_MIN has one too.
    const std::uint64_t magnitude =
        value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    const std::string grouped = Group(std::to_string(magnitude));
    return value < 0 ? "-" + grouped : grouped;
}

std::string CLocale::FormatNumber(double value, int decimals) const
{
    if (decimals < 0)
        decimals = 2;
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : value < 0 ? "-Infinity" : "Infinity";

    // Round the shortest decimal text that reads back as this value, as the
    // user would round it by hand: 12.345 shows as 12.35 although its binary
    // value lies a little below.
    char text[400];
    const auto done = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
    const std::string plain(text, done.ptr);
    const auto dot = plain.find('.');
    std::string integer = plain.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : plain.substr(dot + 1);
    RoundDecimalText(&integer, &fraction, decimals);

    std::string result = Group(integer);
    if (decimals > 0)
        result += m_decimalPoint + fraction;
    // A value that rounds to zero shows no sign.
    const bool allZero = integer.find_first_not_of('0') == std::string::npos &&
                         fraction.find_first_not_of('0') == std::string::npos;
    return std::signbit(value) && !allZero ? "-" + result : result;
}

CLocale& ProgramLocale()
{
    static CLocale locale;
    return locale;
}

void SetProgramLocale(const CLocale& locale) { ProgramLocale() = locale; }

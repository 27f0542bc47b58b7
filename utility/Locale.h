#pragma once
// Number formatting with the user's digit grouping and decimal point.

#include <cstdint>
#include <string>

class CLocale {
public:
    // The user's locale (LC_NUMERIC from the environment).
    CLocale();
    // A fixed locale; grouping as localeconv() gives it, e.g. "\3" for
    // groups of three.
    CLocale(std::string thousandsSep, std::string decimalPoint, std::string grouping);

    [[nodiscard]] std::string FormatNumber(std::int32_t value) const;
    [[nodiscard]] std::string FormatNumber(std::int64_t value) const;
    // decimals -1 means two decimals.
    [[nodiscard]] std::string FormatNumber(double value, int decimals) const;

    [[nodiscard]] const std::string& ThousandsSep() const { return m_thousandsSep; }
    [[nodiscard]] const std::string& DecimalPoint() const { return m_decimalPoint; }

private:
    [[nodiscard]] std::string Group(const std::string& digits) const;

    std::string m_thousandsSep;
    std::string m_decimalPoint;
    std::string m_grouping;
};

// The program-wide locale object through which every number shown is formatted.
[[nodiscard]] CLocale& ProgramLocale();
void SetProgramLocale(const CLocale& locale);

/*
 * Turns numbers into the text the benchmark tables print, and reads their settings from the
 * environment and the load average from /proc/loadavg.
 */
#include "bench/common/BenchText.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

std::uint64_t NumberFromEnv(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    // strtoull gives 0 for text with no leading digits, so that text falls back just as an unset
    // or zero value does.
    const std::uint64_t value = text ? std::strtoull(text, nullptr, 10) : 0;
    return value ? value : fallback;
}

std::string Grouped(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    // "12485371" gets commas inserted at 5 and then at 2, which gives "12,485,371"; a number of
    // three digits or fewer is left unchanged.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string Bytes(std::uint64_t n)
{
    char text[32];
    if (n >= (1ull << 30))
        std::snprintf(text, sizeof text, "%.2f GiB", static_cast<double>(n) / (1ull << 30));
    else
        std::snprintf(text, sizeof text, "%.0f MiB", static_cast<double>(n) / (1ull << 20));
    return text;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    if (!(in >> one >> five >> fifteen))
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", one, five, fifteen);
    return text;
}

#pragma once
// Small helpers the benchmarks share for their settings and their tables.

#include <cstdint>
#include <string>

// The whole number in the environment variable name, or fallback when it is
// unset, zero or not a number.
[[nodiscard]] std::uint64_t NumberFromEnv(const char* name, std::uint64_t fallback);
// 12485371 as "12,485,371".
[[nodiscard]] std::string Grouped(std::uint64_t n);
// A size as "1.00 GiB" from 1 GiB up, else as "119 MiB".
[[nodiscard]] std::string Bytes(std::uint64_t n);
// The machine's load average over 1, 5 and 15 minutes, as uptime shows it:
// "1.02, 0.87, 0.60", or "unknown".
[[nodiscard]] std::string LoadAverage();

#pragma once
#include <cstdint>
#include <string>

// The system's message text for an error code, with nothing added.
[[nodiscard]] std::string FormatLastError(std::uint32_t code);

/*
 * Passes an error code straight to the platform's message lookup.
 */
#include "utility/ErrorText.h"

#include "platform/ErrorCodes.h"

std::string FormatLastError(std::uint32_t code) { return platform::ErrorText(code); }

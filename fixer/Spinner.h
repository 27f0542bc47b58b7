#pragma once
#include <cstdint>
#include <cstdio>

// The progress spinner of /p: the character for the file count, the one for
// the header count, and a carriage return. It is written for every header,
// so it goes straight into the buffered stream without formatting.
inline void WriteSpinner(std::int32_t filesSeen, std::int32_t headersRead)
{
    static constexpr char kSpinner[] = {'|', '/', '-', '\\'};
    // As unsigned, the count keeps its place in the cycle when it wraps.
    putc_unlocked(kSpinner[static_cast<std::uint32_t>(filesSeen) % 4u], stdout);
    putc_unlocked(kSpinner[static_cast<std::uint32_t>(headersRead) % 4u], stdout);
    putc_unlocked('\r', stdout);
}

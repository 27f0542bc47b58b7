#pragma once
#include <cstdint>

#include "platform/File.h"

// Moves the file's position by distance from the start (0), the current
// position (1) or the end (2). Gives the new position, or -1 on failure; a
// position beyond the end is allowed. (file, 0, 2) gives the file size.
[[nodiscard]] std::int64_t SetFilePointer64(platform::File& file, std::int64_t distance, int method);

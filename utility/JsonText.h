#pragma once
// Strings for JSON (RFC 8259) output: quoted, escaped, and always valid
// UTF-8 whatever bytes they came from.

#include <string>
#include <string_view>

// Where a text's bytes come from.
enum class ETextBytes {
    Ansi,   // Windows-1252, as the programs hold tape labels
    Local,  // the system's own: well-formed UTF-8 kept, any other byte read as Windows-1252
};

// Appends text as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text, ETextBytes bytes);

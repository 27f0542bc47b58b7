#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The Windows-1252 bytes of UTF-8 text. Nothing when the text is not valid
// UTF-8 or holds a character the page has no byte for; badAt then tells the
// byte offset of the first such character.
[[nodiscard]] std::optional<std::string> Utf8ToAnsi(const std::string& utf8, std::size_t* badAt = nullptr);

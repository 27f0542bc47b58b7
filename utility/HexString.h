#pragma once

// True when text is a hexadecimal number: one or more of 0-9, A-F, a-f and
// nothing else (no blanks, no sign, no "0x"). flags is reserved; callers pass 0.
[[nodiscard]] bool IsHexString(const char* text, int flags);

#pragma once
// The keyboard's lock keys (Caps, Num, Scroll Lock) where the window system
// lets a program read them: on X11 the keyboard extension's indicators.

#include <optional>

struct CLockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// Nothing when the platform does not tell (another window system, no display).
[[nodiscard]] std::optional<CLockKeys> ReadLockKeys();

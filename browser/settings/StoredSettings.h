#pragma once
// The program-wide settings as the user's settings store holds them
// ("Limits/dwMaxBlockSize", "Settings/DefTextCP"); an absent or unreadable
// value gives the default.

#include "tape/doc/OrdavisDoc.h"

[[nodiscard]] COrdavisSettings ReadStoredSettings();

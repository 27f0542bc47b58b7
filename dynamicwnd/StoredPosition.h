#pragma once
// Where a resizable dialog's position lives in the settings store, and which
// stored values may be used, without any window.

#include <cstdint>
#include <optional>
#include <string>

#include "dynamicwnd/DynPos.h"

// "ID=0x%08lx" with the dialog template id; empty for id 0.
[[nodiscard]] std::string PositionKeyForTemplate(std::uint32_t templateId);

// The section of a position key: "WindowPositions", a backslash and the key,
// every "/" turned into "\", doubled backslashes reduced to one, one leading
// and one trailing backslash removed; "WindowPositions" when nothing is left.
[[nodiscard]] std::string PositionSection(const std::string& key);

// The same section as a group path of the settings store, whose levels are
// separated by "/" (the registry's "\").
[[nodiscard]] std::string PositionGroup(const std::string& key);

// Values read back from a section; absent or unreadable values are empty.
struct CStoredPosition {
    std::optional<std::int64_t> valid;
    std::optional<std::int64_t> left;
    std::optional<std::int64_t> right;
    std::optional<std::int64_t> top;
    std::optional<std::int64_t> bottom;
    std::optional<std::int64_t> visibility;
    std::optional<std::int64_t> state;
};

// Largest width or height taken from the store: anything larger is garbage.
inline constexpr std::int64_t kLargestStoredExtent = 32767;

// The rectangle to restore: only when "(valid)" is 1 and all four edges were
// read; left and right (top and bottom) exchanged when left (top) is greater;
// empty when the result is zero-sized, larger than kLargestStoredExtent or
// outside the 32-bit range.
[[nodiscard]] std::optional<CDynRect> RestorableRect(const CStoredPosition& stored);

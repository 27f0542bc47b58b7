/*
 * Derives the settings key and section path of a dialog's stored position from its template id,
 * and checks the values read back before they become a rectangle. It only transforms strings and
 * integers; reading and writing the store happen elsewhere.
 */
#include "dynamicwnd/StoredPosition.h"

#include <cstdio>
#include <limits>
#include <utility>

namespace {

constexpr const char* kRoot = "WindowPositions";

// Replaces non-overlapping matches from left to right without rescanning the inserted text, so one
// pass turns three backslashes into two. from must not be empty: an empty from is found at every
// position and the loop never advances.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (;;) {
        const std::size_t hit = text.find(from, at);
        if (hit == std::string::npos)
            break;
        out.append(text, at, hit - at);
        out += to;
        at = hit + from.size();
    }
    out.append(text, at, std::string::npos);
    text = std::move(out);
}

bool Fits32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

std::string PositionKeyForTemplate(std::uint32_t templateId)
{
    // Template id 0 gives an empty key, and PositionSection then yields plain "WindowPositions".
    if (templateId == 0)
        return {};
    char buf[24];
    // For example, template id 100 gives "ID=0x00000064", 13 characters, well inside the 24-byte
    // buffer.
    std::snprintf(buf, sizeof buf, "ID=0x%08lx", static_cast<unsigned long>(templateId));
    return buf;
}

std::string PositionSection(const std::string& key)
{
    std::string section = std::string(kRoot) + "\\" + key;
    // Slashes are turned into backslashes before doubles are collapsed, so mixed separators
    // collapse too: the key "/a//b/" gives WindowPositions\a\b.
    ReplaceAll(section, "/", "\\");
    ReplaceAll(section, "\\\\", "\\");
    if (!section.empty() && section.front() == '\\')
        section.erase(0, 1);
    if (!section.empty() && section.back() == '\\')
        section.pop_back();
    return section.empty() ? std::string(kRoot) : section;
}

std::string PositionGroup(const std::string& key)
{
    std::string group = PositionSection(key);
    // For example, WindowPositions\ID=0x00000064 becomes WindowPositions/ID=0x00000064.
    ReplaceAll(group, "\\", "/");
    return group;
}

std::optional<CDynRect> RestorableRect(const CStoredPosition& stored)
{
    // "(valid)" must be exactly 1; any other value, or a missing edge, rejects the whole position.
    if (stored.valid != 1 || !stored.left || !stored.right || !stored.top || !stored.bottom)
        return std::nullopt;
    std::int64_t left = *stored.left;
    std::int64_t right = *stored.right;
    std::int64_t top = *stored.top;
    std::int64_t bottom = *stored.bottom;
    // The edges are exchanged before the range checks, so reversed edges are checked in their
    // corrected order.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (!Fits32(left) || !Fits32(right) || !Fits32(top) || !Fits32(bottom))
        return std::nullopt;
    // The extents are computed in 64 bits, so edges that each fit 32 bits but lie far apart give a
    // huge width that is rejected rather than overflowing.
    const std::int64_t width = right - left;
    const std::int64_t height = bottom - top;
    // For example, left 10 and right 10 give width 0 and are rejected; a width of 32767 is still
    // accepted.
    if (width <= 0 || height <= 0 || width > kLargestStoredExtent || height > kLargestStoredExtent)
        return std::nullopt;
    return CDynRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right),
                    static_cast<std::int32_t>(bottom)};
}

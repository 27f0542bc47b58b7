#pragma once
// What each window of the browser says about itself: its balloon texts (by
// context id) and the redirections of its help-file topics. One table per
// window, found by the window's help id; a dialog added later registers its
// own table (RegisterHelpWindow) and is then served like the others.
//
// Context ids: (help id << 16) for the window itself, (help id << 16) | control
// id for one control. The main frame's balloon texts use help id 0, its
// topics the frame's help id kFrameHelpId.

#include <cstdint>
#include <span>
#include <string>

struct CHelpString {
    std::uint32_t contextId;
    const char* text;  // body "\n" title
};

struct CHelpIdRemap {
    std::uint32_t from;
    std::uint32_t to;
};

struct CHelpWindowTable {
    std::uint32_t helpId;       // owner of the balloon texts' context ids (0 for the frame)
    std::uint32_t topicHelpId;  // owner of its help-file topics (the dialog id; the frame's menu)
    std::span<const CHelpString> strings;
    std::span<const CHelpIdRemap> remaps;
};

// The frame's topic owner (its menu resource) and the two other menus whose
// commands have topics.
inline constexpr std::uint32_t kFrameHelpId = 128;
inline constexpr std::uint32_t kListContextMenuHelpId = 134;
inline constexpr std::uint32_t kToolbarOnlyMenuHelpId = 137;

[[nodiscard]] constexpr std::uint32_t HelpContextId(std::uint32_t helpId, std::uint32_t controlId = 0)
{
    return (helpId << 16) | (controlId & 0xFFFFu);
}

// Adds or replaces the table of the window with that help id. The tables of
// the browser's own windows are there from the start.
void RegisterHelpWindow(const CHelpWindowTable& table);
// Drops the table of the window with that help id, if any.
void UnregisterHelpWindow(std::uint32_t helpId);
// The table of a window, or null when none was registered.
[[nodiscard]] const CHelpWindowTable* FindHelpWindow(std::uint32_t helpId);
// Every registered table, in help-id order.
[[nodiscard]] std::span<const CHelpWindowTable> HelpWindows();

// The window's remap of a topic id, or the id unchanged.
[[nodiscard]] std::uint32_t RemapHelpId(std::uint32_t windowHelpId, std::uint32_t id);

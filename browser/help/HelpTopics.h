#pragma once
// Help-file topics: which page of the manual (and which place on it) answers
// a topic id, and the order of fallbacks when a topic has no page.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct CHelpTopic {
    std::uint32_t id;
    const char* page;  // "file.html" or "file.html#anchor"
};

inline constexpr const char* kHelpContentsPage = "index.html";

// Every topic id with a page of its own.
[[nodiscard]] std::span<const CHelpTopic> HelpTopics();
// The page of one topic id, or null.
[[nodiscard]] const char* HelpTopicPage(std::uint32_t id);

// The page for topic id asked for by the window with help id windowHelpId
// (0 for the main frame, whose commands and menus all ask through it): the
// id after the window's remap, else the window's own topic, else the
// contents. A page that pageExists denies is skipped like a missing one.
[[nodiscard]] std::string ResolveHelpTopic(std::uint32_t windowHelpId, std::uint32_t id,
                                           const std::function<bool(const std::string& page)>& pageExists);

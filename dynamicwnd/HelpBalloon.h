#pragma once
// What a What's This? click on a control shows: the balloon's title and
// body, looked up in the window's help table (dynamicwnd/HelpTables.h), then
// in the texts every window has (OK, Cancel, Help buttons, bars, panes),
// then the window's own text; "Help Unavailable" with the control id when
// nothing answers. Plain lookup, no windows involved.

#include <cstdint>
#include <string>

struct CHelpBalloon {
    bool shown = false;  // false: nothing is shown (control id -1)
    bool unavailable = false;  // no text was found: the error balloon
    std::string title;
    std::string body;
};

struct CHelpRequest {
    std::uint32_t windowHelpId = 0;  // the window asked (0: the main frame)
    int controlId = 0;               // -1: a request about nothing
    std::uint32_t contextId = 0;     // 0: the control of the window
    bool statusBar = false;          // the request is about a status-bar pane (controlId)
    bool titleBar = false;           // the request is about a dialog's title bar
};

inline constexpr std::size_t kBalloonTitleMax = 99;
inline constexpr const char* kWhatsThisTitle = "What's This? Help";
inline constexpr const char* kHelpUnavailableTitle = "Help Unavailable";

// The text registered for a context id in the window's table or among the
// texts every window has; empty when none.
[[nodiscard]] std::string LookupHelpString(std::uint32_t windowHelpId, std::uint32_t contextId);

[[nodiscard]] CHelpBalloon LookupHelpBalloon(const CHelpRequest& request);

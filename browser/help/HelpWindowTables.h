#pragma once
// The balloon texts and topic redirections of the browser's windows.

#include <cstdint>

// Dialog ids of the windows whose tables are registered here.
inline constexpr std::uint32_t kAboutHelpId = 100;
inline constexpr std::uint32_t kProgressHelpId = 102;
inline constexpr std::uint32_t kFindHelpId = 131;
inline constexpr std::uint32_t kDisplayFormatHelpId = 133;
inline constexpr std::uint32_t kBlockDetailsHelpId = 135;
inline constexpr std::uint32_t kTapeSummaryHelpId = 136;
inline constexpr std::uint32_t kGoToHelpId = 150;
inline constexpr std::uint32_t kExtractHelpId = 151;
inline constexpr std::uint32_t kMembersHelpId = 152;
inline constexpr std::uint32_t kSaveCopyHelpId = 153;

// Help-file topics Display Format's remaps lead to: the dialog as a whole
// (its Help button) and its code page buttons.
inline constexpr std::uint32_t kDisplayFormatTopic = 118;
inline constexpr std::uint32_t kDisplayFormatCodePageTopic = 119;

// Registers the tables of the frame and of every dialog (RegisterHelpWindow).
// Runs once; later calls do nothing.
void RegisterBrowserHelpWindows();

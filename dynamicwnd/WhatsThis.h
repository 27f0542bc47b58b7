#pragma once
// What's This? and help topics on widgets: each control gets the balloon
// text its window registered (dynamicwnd/HelpBalloon.h) as its What's This
// text, and help-topic requests (F1, Help buttons) go to one handler that
// the program sets, so the dialogs need not know the help window.

#include <QString>
#include <cstdint>
#include <functional>

#include "dynamicwnd/HelpBalloon.h"

class QWidget;

// The balloon as What's This rich text: the title in bold over the body.
[[nodiscard]] QString WhatsThisText(const CHelpBalloon& balloon);
// Gives the window its own text and every descendant with a control id
// (DlgCtrlId.h) its control's; a control with id -1 gets none and so shows
// nothing of its own.
void ApplyWhatsThis(QWidget* window, std::uint32_t windowHelpId);
// Gives one widget the balloon of request (nothing for control id -1).
void ApplyWhatsThis(QWidget* widget, const CHelpRequest& request);

using HelpTopicHandler = std::function<void(std::uint32_t windowHelpId, std::uint32_t topicId)>;
// Sets who opens help topics; without one, requests are dropped.
void SetHelpTopicHandler(HelpTopicHandler handler);
void RequestHelpTopic(std::uint32_t windowHelpId, std::uint32_t topicId);

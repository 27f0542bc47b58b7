#pragma once
// How the tape document tells the user something: one message box with an
// icon, a caption and a text, answered by widgets in the browser, by the
// terminal in the headless commands and by a recorder in tests.

#include <string>

enum class EMessageIcon { None, Error, Warning, Information };

// Caption of a message box that names no caption of its own: the program's
// name.
inline constexpr const char* kApplicationCaption = "Ordavis64";

class CMessageSink {
public:
    virtual ~CMessageSink() = default;

    // Shows the message and returns when the user has acknowledged it (OK).
    // The text uses "\n" for line breaks.
    virtual void ShowMessage(EMessageIcon icon, const std::string& caption, const std::string& text) = 0;

protected:
    CMessageSink() = default;
    CMessageSink(const CMessageSink&) = default;
    CMessageSink& operator=(const CMessageSink&) = default;
};

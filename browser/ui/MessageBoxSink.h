#pragma once
// The document's messages as modal message boxes over the active window.

#include "tape/doc/MessageSink.h"

class CMessageBoxSink final : public CMessageSink {
public:
    void ShowMessage(EMessageIcon icon, const std::string& caption, const std::string& text) override;
};

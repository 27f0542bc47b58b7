#pragma once
// Passes the document's messages on, with two exceptions. Held, it keeps
// them until the window shows what they are about (the rows of the new tape,
// its title) and then shows them in order. Silenced, it drops them: a load
// cancelled because the user closed the window has nothing left to tell, and
// a message box then would keep the process alive with no window behind it.

#include <string>
#include <vector>

#include "tape/doc/MessageSink.h"

class CSilenceableSink final : public CMessageSink {
public:
    explicit CSilenceableSink(CMessageSink& target) : m_target(target) {}

    void Silence()
    {
        m_bSilent = true;
        m_held.clear();
    }
    void Hold() { m_bHolding = true; }
    void Release()
    {
        m_bHolding = false;
        std::vector<Held> held;
        held.swap(m_held);
        for (const Held& message : held)
            ShowMessage(message.icon, message.caption, message.text);
    }
    void ShowMessage(EMessageIcon icon, const std::string& caption, const std::string& text) override
    {
        if (m_bSilent)
            return;
        if (m_bHolding)
            m_held.push_back({icon, caption, text});
        else
            m_target.ShowMessage(icon, caption, text);
    }

private:
    struct Held {
        EMessageIcon icon;
        std::string caption;
        std::string text;
    };
    CMessageSink& m_target;
    std::vector<Held> m_held;
    bool m_bSilent = false;
    bool m_bHolding = false;
};

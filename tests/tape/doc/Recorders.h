#pragma once
// Stand-ins for the user: a message sink that records every box, and a
// progress display that records every call and can press Cancel.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tape/doc/MessageSink.h"
#include "tape/doc/Progress.h"

namespace docfix {

struct RecordedMessage {
    EMessageIcon icon = EMessageIcon::None;
    std::string caption;
    std::string text;
};

class RecordingSink final : public CMessageSink {
public:
    void ShowMessage(EMessageIcon icon, const std::string& caption, const std::string& text) override
    {
        messages.push_back({icon, caption, text});
    }
    std::vector<RecordedMessage> messages;
};

// What every display made by one factory was asked to do.
struct ProgressLog {
    std::vector<std::string> captions;  // Open's caption and every SetCaption
    std::vector<int> positions;
    int opened = 0;
    int polls = 0;
    int destroyed = 0;  // DestroyWindow calls
    int deleted = 0;    // objects destroyed
    int cancelAtPoll = 0;  // 1-based poll that reports Cancel; 0: never
    std::function<void()> onPoll;  // called at every poll, before Cancel is decided
};

class RecordingProgress final : public CProgressJob {
public:
    explicit RecordingProgress(ProgressLog& log) : m_log(log) {}
    ~RecordingProgress() override { ++m_log.deleted; }
    void SetCaption(const std::string& caption) override { m_log.captions.push_back(caption); }
    int SetBounds(int low, int high) override
    {
        m_state.SetBounds(low, high);
        return 1;
    }
    int SetPosition(int pos) override
    {
        m_log.positions.push_back(pos);
        return m_state.SetPosition(pos);
    }
    int PollCancel() override
    {
        ++m_log.polls;
        if (m_log.onPoll)
            m_log.onPoll();
        if (m_log.polls == m_log.cancelAtPoll)
            m_state.PressCancel();
        return m_state.PollCancel();
    }
    void DestroyWindow() override { ++m_log.destroyed; }

private:
    ProgressLog& m_log;
    CProgressState m_state;
};

class RecordingProgressFactory final : public CProgressFactory {
public:
    std::unique_ptr<CProgressJob> Open(const std::string& caption) override
    {
        ++log.opened;
        log.captions.push_back(caption);
        return std::make_unique<RecordingProgress>(log);
    }
    ProgressLog log;
};

}  // namespace docfix

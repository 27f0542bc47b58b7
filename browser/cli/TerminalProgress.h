#pragma once
// The progress dialog of the headless commands: the caption and the
// percentage on one self-overwriting terminal line, and Ctrl+C as Cancel.

#include <cstdint>
#include <memory>
#include <string>

#include "browser/cli/TerminalLine.h"
#include "tape/doc/Progress.h"

class CTerminalProgressJob final : public CProgressJob {
public:
    // cancelPolling: whether Ctrl+C requests (CInterruptCancel) count as Cancel.
    CTerminalProgressJob(CTerminalLine& line, std::string caption, bool cancelPolling);
    ~CTerminalProgressJob() override;

    void SetCaption(const std::string& caption) override;
    int SetBounds(int low, int high) override;
    int SetPosition(int pos) override;
    [[nodiscard]] int PollCancel() override;
    void DestroyWindow() override;

    [[nodiscard]] const CProgressState& State() const { return m_state; }

private:
    void Redraw();
    // Positions from m_nSameFrom up to (not including) m_nSameTo show the
    // percentage on the line now; the job moves by one position per chunk, so
    // this spares a division per chunk.
    void NoteSameRange();

    CTerminalLine& m_line;
    std::string m_caption;
    bool m_bCancelPolling;
    bool m_bDestroyed = false;
    int m_nShownPercent = -1;
    std::int64_t m_nSameFrom = 0;
    std::int64_t m_nSameTo = 0;
    CProgressState m_state;
};

class CTerminalProgressFactory final : public CProgressFactory {
public:
    CTerminalProgressFactory(CTerminalLine& line, bool cancelPolling) : m_line(line), m_bCancelPolling(cancelPolling) {}

    [[nodiscard]] std::unique_ptr<CProgressJob> Open(const std::string& caption) override;

private:
    CTerminalLine& m_line;
    bool m_bCancelPolling;
};

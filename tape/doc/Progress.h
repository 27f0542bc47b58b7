#pragma once
// Progress of a long job on the user-interface thread: a percentage and a
// Cancel button. The job calls it now and then; the browser answers with a
// dialog, the headless commands with a terminal line, tests with a recorder.

#include <cstdint>
#include <memory>
#include <string>

class CProgressJob {
public:
    virtual ~CProgressJob() = default;
    CProgressJob(const CProgressJob&) = delete;
    CProgressJob& operator=(const CProgressJob&) = delete;

    // Replaces the caption while the job is shown (" Calculating block sizes...").
    virtual void SetCaption(const std::string& caption) = 0;
    // Range of the positions that follow; gives the implementation's result.
    virtual int SetBounds(int low, int high) = 0;
    // Moves to pos (lets pending user input run); gives the previous position.
    virtual int SetPosition(int pos) = 0;
    // Non-zero when Cancel was pressed since the last poll (lets pending user
    // input run); each press is reported once.
    [[nodiscard]] virtual int PollCancel() = 0;
    // Takes the progress display down (and gives the main window back). The
    // object may be destroyed afterwards; calls after this do nothing visible.
    virtual void DestroyWindow() = 0;

protected:
    CProgressJob() = default;
};

// Creates and shows a progress display with a caption, as the tape scan does
// when it starts. A failure to show it is not an error: the returned object
// then does nothing visible and never reports Cancel.
class CProgressFactory {
public:
    virtual ~CProgressFactory() = default;
    [[nodiscard]] virtual std::unique_ptr<CProgressJob> Open(const std::string& caption) = 0;

protected:
    CProgressFactory() = default;
    CProgressFactory(const CProgressFactory&) = default;
    CProgressFactory& operator=(const CProgressFactory&) = default;
};

// The window-free part of the progress dialog: range, position, percentage
// text and the Cancel latch. The dialog, the terminal line and the test
// recorder all keep one of these.
class CProgressState {
public:
    // Stores the range; positions are not clamped to it.
    void SetBounds(int low, int high);
    // Stores pos and gives the previous position.
    int SetPosition(int pos);

    [[nodiscard]] int Low() const { return m_nRangeLow; }
    [[nodiscard]] int High() const { return m_nRangeHigh; }
    [[nodiscard]] int Position() const { return m_nPos; }

    // Percentage of the current position, as the dialog shows it.
    [[nodiscard]] int Percent() const { return ProgressPercent(m_nPos, m_nRangeLow, m_nRangeHigh); }
    // "37%".
    [[nodiscard]] std::string PercentText() const { return FormatPercent(Percent()); }

    // Cancel pressed (once or many times): reported by the next poll only.
    void PressCancel() { m_bCancelPressed = 1; }
    [[nodiscard]] int PollCancel();

    // 0 for an empty range (low == high); otherwise (pos - low) * 100 /
    // (high - low) with truncating division, a result other than 100 reduced
    // modulo 100 (the remainder keeps the dividend's sign). Worked in 64 bits,
    // so that ranges of millions of positions give the meaningful percentage
    // where 32-bit arithmetic would overflow.
    [[nodiscard]] static int ProgressPercent(int pos, int low, int high);
    // "%d%%".
    [[nodiscard]] static std::string FormatPercent(int percent);

private:
    int m_nRangeLow = 0;
    int m_nRangeHigh = 100;
    int m_nPos = 0;
    int m_bCancelPressed = 0;
};

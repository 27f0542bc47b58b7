/*
 * Drives one CTerminalLine from a CProgressState. Each setter updates the state, then rewrites the
 * caption and percentage only when the shown percentage would change. NoteSameRange caches the
 * span of positions that map to the percentage now shown, so most SetPosition calls return after
 * two comparisons. PollCancel turns a pending Ctrl+C request into a Cancel press. DestroyWindow
 * clears the line once, and after that no redraw happens and no request is taken. The factory
 * opens each job on the shared line with the same cancel-polling choice.
 */
#include "browser/cli/TerminalProgress.h"

#include "browser/cli/InterruptCancel.h"

CTerminalProgressJob::CTerminalProgressJob(CTerminalLine& line, std::string caption, bool cancelPolling)
    : m_line(line), m_caption(std::move(caption)), m_bCancelPolling(cancelPolling)
{
    Redraw();
}

CTerminalProgressJob::~CTerminalProgressJob() { DestroyWindow(); }

void CTerminalProgressJob::SetCaption(const std::string& caption)
{
    m_caption = caption;
    // Forces the next Redraw to count as a change; Redraw overwrites it unless the job is already
    // destroyed.
    m_nShownPercent = -1;
    Redraw();
    NoteSameRange();
}

int CTerminalProgressJob::SetBounds(int low, int high)
{
    m_state.SetBounds(low, high);
    Redraw();
    NoteSameRange();
    return 0;
}

int CTerminalProgressJob::SetPosition(int pos)
{
    const int previous = m_state.SetPosition(pos);
    // A position inside the cached span maps to the percentage on the line, so nothing is drawn;
    // the span is empty (0, 0) whenever it could not be worked out.
    if (pos >= m_nSameFrom && pos < m_nSameTo)
        return previous;
    // Only a new percentage is worth a write.
    if (m_state.Percent() != m_nShownPercent)
        Redraw();
    NoteSameRange();
    return previous;
}

int CTerminalProgressJob::PollCancel()
{
    // A destroyed job, or one opened without cancel polling, leaves any Ctrl+C request where it
    // is.
    if (m_bCancelPolling && !m_bDestroyed && CInterruptCancel::TakeRequest())
        m_state.PressCancel();
    return m_state.PollCancel();
}

void CTerminalProgressJob::DestroyWindow()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    m_line.Clear();
}

void CTerminalProgressJob::Redraw()
{
    if (m_bDestroyed)
        return;
    m_nShownPercent = m_state.Percent();
    m_line.Show(m_caption + "  " + m_state.PercentText());
}

void CTerminalProgressJob::NoteSameRange()
{
    // The span is emptied first, so every early return leaves SetPosition checking the percentage
    // on each call.
    m_nSameFrom = m_nSameTo = 0;
    // 64-bit arithmetic keeps High - Low and p * range from overflowing int.
    const std::int64_t range = static_cast<std::int64_t>(m_state.High()) - m_state.Low();
    const std::int64_t offset = static_cast<std::int64_t>(m_state.Position()) - m_state.Low();
    // Out-of-range positions, an empty range, or a line that no longer shows the state's
    // percentage (after DestroyWindow) give no span.
    if (range <= 0 || offset < 0 || offset >= range || m_state.Percent() != m_nShownPercent)
        return;
    // Percentage p covers the offsets o with p * range <= o * 100 < (p + 1) * range.
    const std::int64_t p = m_nShownPercent;
    // Rounding up gives the smallest offset in the percentage. For example, with Low 0, range 200
    // and 37 shown, from = (7400 + 99) / 100 = 74 and to = (7600 + 99) / 100 = 76, so positions 74
    // and 75 stay at 37 and position 76 gives 38.
    m_nSameFrom = m_state.Low() + (p * range + 99) / 100;
    m_nSameTo = m_state.Low() + ((p + 1) * range + 99) / 100;
}

std::unique_ptr<CProgressJob> CTerminalProgressFactory::Open(const std::string& caption)
{
    return std::make_unique<CTerminalProgressJob>(m_line, caption, m_bCancelPolling);
}

/*
 * Shows progress as a caption and percentage on one terminal line. It writes only when the
 * percentage changes, and it checks Ctrl+C through CInterruptCancel only when polling was asked
 * for. After DestroyWindow clears the line, nothing is drawn again.
 */
#include "browser/TerminalProgress.h"

#include "browser/InterruptCancel.h"

CTerminalProgressJob::CTerminalProgressJob(CTerminalLine& line, std::string caption, bool cancelPolling)
    : m_line(line), m_caption(std::move(caption)), m_bCancelPolling(cancelPolling)
{
    Redraw();
}

CTerminalProgressJob::~CTerminalProgressJob() { DestroyWindow(); }

void CTerminalProgressJob::SetCaption(const std::string& caption)
{
    m_caption = caption;
    // Resetting the shown percentage makes sure the new caption is written even when the
    // percentage is unchanged.
    m_nShownPercent = -1;
    Redraw();
}

int CTerminalProgressJob::SetBounds(int low, int high)
{
    m_state.SetBounds(low, high);
    Redraw();
    return 0;
}

int CTerminalProgressJob::SetPosition(int pos)
{
    const int previous = m_state.SetPosition(pos);
    // Called once per chunk: only a new percentage is worth a write.
    if (m_state.Percent() != m_nShownPercent)
        Redraw();
    return previous;
}

int CTerminalProgressJob::PollCancel()
{
    // A taken interrupt becomes a pressed cancel in m_state, so later polls keep reporting it.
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

std::unique_ptr<CProgressJob> CTerminalProgressFactory::Open(const std::string& caption)
{
    return std::make_unique<CTerminalProgressJob>(m_line, caption, m_bCancelPolling);
}

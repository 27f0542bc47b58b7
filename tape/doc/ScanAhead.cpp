/*
 * Runs one image's scan on the thread that the constructor starts. Run detects the format and
 * raises m_bWalking before the walk. At its end it stores the result and m_bEnded under m_mutex,
 * then wakes all waiters on the one condition variable. Progress and cancel pass through atomics,
 * so the walk itself takes no lock.
 */
#include "tape/doc/ScanAhead.h"

#include <utility>

class CScanAhead::CListener final : public CScanListener {
public:
    explicit CListener(CScanAhead& owner) : m_owner(owner) {}
    void Percent(int percent) override { m_owner.m_nPercent.store(percent, std::memory_order_relaxed); }
    bool Cancelled() override { return m_owner.m_bCancel.load(std::memory_order_relaxed); }

private:
    CScanAhead& m_owner;
};

CScanAhead::CScanAhead(std::string path) : m_strPath(std::move(path)), m_thread(&CScanAhead::Run, this)
{
}

CScanAhead::~CScanAhead()
{
    Cancel();
    // Cancel comes first, so join waits only for the walk's next poll rather than for the whole
    // image.
    m_thread.join();
}

bool CScanAhead::WaitUntilWalking()
{
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_bWalking || m_bEnded; });
    return m_bWalking;
}

bool CScanAhead::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, timeout, [this] { return m_bEnded; });
}

std::optional<CScanAhead::CResult> CScanAhead::TakeResult()
{
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_bEnded; });
    // exchange leaves nullopt behind, so a second call gets nothing.
    return std::exchange(m_result, std::nullopt);
}

void CScanAhead::Run()
{
    std::optional<CResult> result;
    platform::File file;
    if (file.OpenExclusive(m_strPath, platform::Access::Read)) {
        const CRecognition recognised = DetectTapeFormat(file);
        if (recognised.format != nullptr) {
            {
                const std::lock_guard lock(m_mutex);
                m_bWalking = true;
            }
            // This is notified after the lock is released; from here on WaitUntilWalking returns
            // true.
            m_ended.notify_all();
            CTapeScan scan(*recognised.format);
            CListener listener(*this);
            const EScanEnd end = ScanChunks(file, scan, listener);
            result.emplace(CResult{std::move(file), std::move(scan), end});
        }
    }
    // Without a walk the image is let go here, before the document opens it
    // to say why it cannot be shown.
    file.Close();
    {
        const std::lock_guard lock(m_mutex);
        m_result = std::move(result);
        m_bEnded = true;
    }
    m_ended.notify_all();
}

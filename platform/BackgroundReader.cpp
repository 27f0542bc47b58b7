#include "platform/BackgroundReader.h"

#include <system_error>

namespace platform {

BackgroundReader::BackgroundReader(File& file, std::size_t size) : m_file(file), m_size(size) {}

BackgroundReader::~BackgroundReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundReader::WaitIdle(std::unique_lock<std::mutex>& lock)
{
    m_changed.wait(lock, [this] { return !m_busy; });
}

void BackgroundReader::Start(std::int64_t offset)
{
    std::unique_lock lock(m_mutex);
    WaitIdle(lock);
    m_pending = false;
    // The buffer grows here rather than on the thread, so that a shortage of
    // memory meets the caller, who reads for itself without this object.
    if (m_buffer.size() < m_size)
        m_buffer.resize(m_size);
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            return;  // no thread to be had: every read stays the caller's
        }
    }
    m_offset = offset;
    m_pending = true;
    m_busy = true;
    lock.unlock();
    m_changed.notify_all();
}

std::optional<BackgroundReader::Stretch> BackgroundReader::Take(std::int64_t from, std::size_t need,
                                                                 std::vector<std::uint8_t>& buffer)
{
    std::unique_lock lock(m_mutex);
    if (!m_pending)
        return std::nullopt;
    WaitIdle(lock);
    m_pending = false;
    const std::int64_t end = m_offset + static_cast<std::int64_t>(m_got);
    const bool atEnd = m_got < m_size;
    const bool holds = from + static_cast<std::int64_t>(need) <= end || (atEnd && from <= end);
    if (!m_ok || from < m_offset || !holds)
        return std::nullopt;
    buffer.swap(m_buffer);
    return Stretch{m_offset, m_got, atEnd};
}

void BackgroundReader::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_busy; });
        if (m_stop)
            return;
        // While busy, the buffer and the offset are this thread's alone.
        const std::int64_t offset = m_offset;
        lock.unlock();
        std::size_t got = 0;
        const bool ok = m_file.ReadAt(offset, m_buffer.data(), m_size, &got);
        lock.lock();
        m_ok = ok;
        m_got = got;
        m_busy = false;
        m_changed.notify_all();
    }
}

}  // namespace platform

#pragma once
// A scan of a tape image on a worker thread, started when the program knows
// which image it will open but before its window exists: reading the image
// then overlaps the start-up of the user interface. The document takes the
// outcome over when it opens that image (COrdavisDoc::SetScanAhead) and
// finishes it as it finishes a walk of its own: damaged-tail trimming,
// messages, errors. Where the image cannot be opened or is of no known
// format, the worker lets it go at once and the document's own open reports
// why.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/File.h"
#include "tape/doc/TapeScan.h"

class CScanAhead {
public:
    struct CResult {
        platform::File file;  // open with the exclusive hold
        CTapeScan scan;
        EScanEnd end;
    };

    // Starts scanning path.
    explicit CScanAhead(std::string path);
    // Stops the scan if it still runs and lets the image go.
    ~CScanAhead();
    CScanAhead(const CScanAhead&) = delete;
    CScanAhead& operator=(const CScanAhead&) = delete;

    [[nodiscard]] const std::string& Path() const { return m_strPath; }
    // The last whole percentage of the image scanned; -1 before the first.
    [[nodiscard]] int Percent() const { return m_nPercent.load(std::memory_order_relaxed); }
    // Waits until the walk over the headers has begun (true) or the worker
    // has let the image go without one (false).
    [[nodiscard]] bool WaitUntilWalking();
    // Waits up to timeout; true once the scan has ended.
    [[nodiscard]] bool WaitFor(std::chrono::milliseconds timeout);
    // Asks the scan to stop; it ends without a result soon after.
    void Cancel() { m_bCancel.store(true, std::memory_order_relaxed); }
    // After the end: the walk with its open image, once; nothing when no
    // walk began.
    [[nodiscard]] std::optional<CResult> TakeResult();

private:
    class CListener;

    void Run();

    std::string m_strPath;
    std::atomic<int> m_nPercent{-1};
    std::atomic<bool> m_bCancel{false};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_bWalking = false;
    bool m_bEnded = false;
    std::optional<CResult> m_result;
    std::thread m_thread;  // last: starts once everything above is ready
};

#pragma once
// A scan of a tape image on a worker thread, started when the program knows
// which image it will open but before its window exists: reading the image
// then overlaps the start-up of the user interface. The document takes the
// outcome over when it opens that image (COrdavisDoc::SetScanAhead). Only an
// image that scans cleanly gives a result; for anything else (an open or read
// error, a damaged tail, Cancel) the worker lets the image go and the
// document scans it itself, with all the messages that belong to that.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/File.h"
#include "tape/TapeScan.h"

class CScanAhead {
public:
    struct CResult {
        platform::File file;  // open with the exclusive hold
        CTapeScan scan;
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
    // Waits up to timeout; true once the scan has ended.
    [[nodiscard]] bool WaitFor(std::chrono::milliseconds timeout);
    // Asks the scan to stop; it ends without a result soon after.
    void Cancel() { m_bCancel.store(true, std::memory_order_relaxed); }
    // After the end: the clean scan with its open image, once; nothing when
    // the image did not scan cleanly.
    [[nodiscard]] std::optional<CResult> TakeResult();

private:
    class CListener;

    void Run();

    std::string m_strPath;
    std::atomic<int> m_nPercent{-1};
    std::atomic<bool> m_bCancel{false};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_bEnded = false;
    std::optional<CResult> m_result;
    std::thread m_thread;  // last: starts once everything above is ready
};

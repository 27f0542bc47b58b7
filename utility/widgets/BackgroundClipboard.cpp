#include "utility/widgets/BackgroundClipboard.h"

#include <QClipboard>
#include <QCursor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QThread>

#include <cstdint>
#include <memory>
#include <utility>

namespace {

// The ticket of the copy asked for last; read and written on the window's
// thread only.
std::uint64_t g_lastTicket = 0;
int g_jobs = 0;

void SetClipboardText(const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

// One copy being built. It belongs to the application rather than to the
// view that asked, so that a dialog closed right after Ctrl+C still gets its
// text onto the clipboard; at exit it waits for its thread.
class CCopyJob : public QObject {
public:
    CCopyJob(std::uint64_t ticket, std::function<QByteArray()> build)
        : QObject(QCoreApplication::instance()), m_ticket(ticket)
    {
        m_thread.reset(QThread::create([this, build = std::move(build)] { m_bytes = build(); }));
        // Queued: the job lives on the window's thread, the signal comes from the worker.
        connect(m_thread.get(), &QThread::finished, this, &CCopyJob::Deliver, Qt::QueuedConnection);
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        ++g_jobs;
        m_thread->start();
    }
    CCopyJob(const CCopyJob&) = delete;
    CCopyJob& operator=(const CCopyJob&) = delete;
    ~CCopyJob() override
    {
        m_thread->wait();
        if (!m_delivered)
            Done();
    }

private:
    void Deliver()
    {
        m_delivered = true;
        Done();
        if (m_ticket == g_lastTicket)
            SetClipboardText(m_bytes);
        m_bytes = QByteArray();
        deleteLater();
    }

    static void Done()
    {
        --g_jobs;
        QGuiApplication::restoreOverrideCursor();
    }

    std::uint64_t m_ticket;
    std::unique_ptr<QThread> m_thread;
    QByteArray m_bytes;  // written by the worker, read after it finished
    bool m_delivered = false;
};

}  // namespace

void CopyTextToClipboard(std::size_t sizeHint, std::function<QByteArray()> build)
{
    const std::uint64_t ticket = ++g_lastTicket;
    if (sizeHint < kBackgroundCopyBytes) {
        SetClipboardText(build());
        return;
    }
    new CCopyJob(ticket, std::move(build));
}

bool CopyInProgress() { return g_jobs > 0; }

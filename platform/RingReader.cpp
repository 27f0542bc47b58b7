/*
 * Implements ScatteredReader on a Linux io_uring. Open creates a ring and maps its submission
 * ring, completion ring and entry array into the process. ReadPieces fills one read entry per
 * offset, submits the batch and waits until every completion has been reaped. These mappings are
 * shared with the kernel, so indices are published and read with release and acquire ordering. A
 * failed or stalled enter marks the reader broken, after which every ReadPieces call returns
 * false. OpenRingReader hands out a reader only when Open succeeded.
 */
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/ScatteredReader.h"

namespace platform {

namespace {

// Raw system calls: the C library has no wrappers, and the ring is used in
// the simplest way (submit a batch, wait for all of it), which needs no more.
int RingSetup(unsigned entries, io_uring_params* params)
{
    return static_cast<int>(::syscall(__NR_io_uring_setup, entries, params));
}

int RingEnter(int ring, unsigned toSubmit, unsigned minComplete)
{
    // IORING_ENTER_GETEVENTS makes the call submit toSubmit entries and then block until
    // minComplete completions are ready. The result is the number of entries the kernel took.
    return static_cast<int>(
        ::syscall(__NR_io_uring_enter, ring, toSubmit, minComplete, IORING_ENTER_GETEVENTS, nullptr, 0));
}

class RingReader final : public ScatteredReader {
public:
    ~RingReader() override
    {
        // Each mapping is released only if it was made. The completion ring is skipped when it
        // shares the submission ring's single mapping, so that region is not unmapped twice.
        if (m_sqes != MAP_FAILED)
            ::munmap(m_sqes, m_sqesSize);
        if (m_cq != MAP_FAILED && m_cq != m_sq)
            ::munmap(m_cq, m_cqSize);
        if (m_sq != MAP_FAILED)
            ::munmap(m_sq, m_sqSize);
        if (m_ring >= 0)
            ::close(m_ring);
    }

    [[nodiscard]] bool Open(unsigned entries)
    {
        io_uring_params params {};
        m_ring = RingSetup(entries, &params);
        if (m_ring < 0)
            return false;
        // The kernel may round the requested count up to a power of two, so the granted count
        // bounds batches.
        m_entries = params.sq_entries;
        m_sqSize = params.sq_off.array + params.sq_entries * sizeof(unsigned);
        m_cqSize = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
        // With IORING_FEAT_SINGLE_MMAP both rings live in one mapping, which must be as large as
        // the larger ring.
        const bool single = (params.features & IORING_FEAT_SINGLE_MMAP) != 0;
        if (single)
            m_sqSize = m_cqSize = std::max(m_sqSize, m_cqSize);
        m_sq = ::mmap(nullptr, m_sqSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_ring, IORING_OFF_SQ_RING);
        if (m_sq == MAP_FAILED)
            return false;
        m_cq = single ? m_sq
                      : ::mmap(nullptr, m_cqSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_ring,
                               IORING_OFF_CQ_RING);
        if (m_cq == MAP_FAILED)
            return false;
        m_sqesSize = params.sq_entries * sizeof(io_uring_sqe);
        m_sqes = ::mmap(nullptr, m_sqesSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_ring,
                        IORING_OFF_SQES);
        if (m_sqes == MAP_FAILED)
            return false;
        auto* sq = static_cast<char*>(m_sq);
        auto* cq = static_cast<char*>(m_cq);
        m_sqTail = reinterpret_cast<unsigned*>(sq + params.sq_off.tail);
        // The masks never change. index & mask turns a free-running counter into a slot, so
        // counters may wrap past UINT_MAX.
        m_sqMask = *reinterpret_cast<unsigned*>(sq + params.sq_off.ring_mask);
        m_cqHead = reinterpret_cast<unsigned*>(cq + params.cq_off.head);
        m_cqTail = reinterpret_cast<unsigned*>(cq + params.cq_off.tail);
        m_cqMask = *reinterpret_cast<unsigned*>(cq + params.cq_off.ring_mask);
        m_cqes = reinterpret_cast<io_uring_cqe*>(cq + params.cq_off.cqes);
        // Submission slot i always names entry i.
        auto* array = reinterpret_cast<unsigned*>(sq + params.sq_off.array);
        // Because the indirection array is fixed as identity, writing an entry into slot tail &
        // mask is enough to queue it.
        for (unsigned i = 0; i < params.sq_entries; ++i)
            array[i] = i;
        return true;
    }

    [[nodiscard]] std::size_t Capacity() const override { return m_entries; }

    [[nodiscard]] bool ReadPieces(int fd, const std::int64_t* offsets, std::size_t count, std::size_t pieceSize,
                                  std::uint8_t* out, int* got) override
    {
        // A batch must fit the ring at once. 300 pieces on a 256-entry ring return false without
        // submitting anything, so callers split batches by Capacity().
        if (m_broken || count == 0 || count > m_entries)
            return false;
        const unsigned n = static_cast<unsigned>(count);
        const unsigned tail = *m_sqTail;  // only this thread moves the tail
        for (unsigned k = 0; k < n; ++k) {
            io_uring_sqe& sqe = static_cast<io_uring_sqe*>(m_sqes)[(tail + k) & m_sqMask];
            std::memset(&sqe, 0, sizeof sqe);
            sqe.opcode = IORING_OP_READ;
            sqe.fd = fd;
            sqe.off = static_cast<std::uint64_t>(offsets[k]);
            // Piece k lands at out + k * pieceSize, so out needs count * pieceSize bytes.
            // user_data k routes its completion back to got[k].
            sqe.addr = reinterpret_cast<std::uint64_t>(out + k * pieceSize);
            sqe.len = static_cast<std::uint32_t>(pieceSize);
            sqe.user_data = k;
            // -1 marks a failed read. A completion overwrites it with the byte count, which may be
            // short at end of file.
            got[k] = -1;
        }
        // The release store makes the filled entries visible before the kernel can see the new
        // tail.
        std::atomic_ref<unsigned>(*m_sqTail).store(tail + n, std::memory_order_release);

        unsigned submitted = 0;
        unsigned reaped = 0;
        while (reaped < n) {
            // Each pass hands over the entries not yet taken and waits for all outstanding
            // completions. EINTR loops back with the counts unchanged.
            const int rc = RingEnter(m_ring, n - submitted, n - reaped);
            if (rc < 0 && errno != EINTR) {
                // Entries may stay queued or in flight: this ring is not used
                // again, and the caller reads another way.
                m_broken = true;
                return false;
            }
            if (rc > 0)
                submitted += static_cast<unsigned>(rc);
            const unsigned reapedBefore = reaped;
            unsigned head = *m_cqHead;
            // The acquire pairs with the kernel's store of the tail, so completion contents are
            // visible before they are read.
            const unsigned cqTail = std::atomic_ref<unsigned>(*m_cqTail).load(std::memory_order_acquire);
            for (; head != cqTail; ++head, ++reaped) {
                const io_uring_cqe& cqe = m_cqes[head & m_cqMask];
                // A user_data outside 0..n-1 belongs to no piece of this batch. It is consumed
                // without being recorded.
                if (cqe.user_data < n)
                    got[cqe.user_data] = cqe.res >= 0 ? cqe.res : -1;
            }
            // Storing the new head returns the reaped slots to the kernel for reuse.
            std::atomic_ref<unsigned>(*m_cqHead).store(head, std::memory_order_release);
            if (rc == 0 && reaped == reapedBefore) {
                m_broken = true;  // the kernel took nothing and gave nothing: do not wait forever
                return false;
            }
        }
        return true;
    }

private:
    int m_ring = -1;
    unsigned m_entries = 0;
    void* m_sq = MAP_FAILED;
    void* m_cq = MAP_FAILED;
    void* m_sqes = MAP_FAILED;
    std::size_t m_sqSize = 0;
    std::size_t m_cqSize = 0;
    std::size_t m_sqesSize = 0;
    unsigned* m_sqTail = nullptr;
    unsigned m_sqMask = 0;
    unsigned* m_cqHead = nullptr;
    unsigned* m_cqTail = nullptr;
    unsigned m_cqMask = 0;
    io_uring_cqe* m_cqes = nullptr;
    bool m_broken = false;
};

}  // namespace

std::unique_ptr<ScatteredReader> OpenRingReader(std::size_t capacity)
{
    auto reader = std::make_unique<RingReader>();
    // A capacity of zero is refused before any ring is set up.
    if (capacity == 0 || !reader->Open(static_cast<unsigned>(capacity)))
        return nullptr;
    return reader;
}

}  // namespace platform

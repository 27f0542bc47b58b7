#pragma once
// Puts text bytes on the clipboard (text/plain, as they are). A copy of a
// few megabytes is built at once; a larger one is built on a worker thread,
// so that the window keeps answering while hundreds of megabytes are
// gathered, and lands on the clipboard from the window's thread when it is
// complete. Whatever build reads must stay alive until it returns: capture it
// by shared ownership. The copy asked for last wins: a large copy still
// being built when a later copy lands is dropped.

#include <QByteArray>

#include <cstddef>
#include <functional>

// Copies of at least this many bytes (by the caller's estimate) are built
// on a worker thread.
inline constexpr std::size_t kBackgroundCopyBytes = std::size_t{4} << 20;

void CopyTextToClipboard(std::size_t sizeHint, std::function<QByteArray()> build);

// Whether a copy is still being built (and will land on the clipboard or be
// dropped for a later one).
[[nodiscard]] bool CopyInProgress();

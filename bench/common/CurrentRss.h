#pragma once
// The resident memory of this process now, from /proc/self/status.

[[nodiscard]] long CurrentRssKiB();

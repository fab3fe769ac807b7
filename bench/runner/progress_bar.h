// A progress bar on a terminal for long runs: it appears only once a run
// has taken two seconds, so short runs print nothing extra.
#ifndef TRAILGRID_BENCH_PROGRESS_BAR_H
#define TRAILGRID_BENCH_PROGRESS_BAR_H

#include <chrono>
#include <cstdint>
#include <ostream>

class ProgressBar {
public:
    // A bar for total steps on out; shown only when enabled.
    ProgressBar(std::ostream& out, std::int64_t total, bool enabled);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Advance();

private:
    using Clock = std::chrono::steady_clock;

    std::ostream& out_;
    std::int64_t total_;
    std::int64_t done_ = 0;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point begin_;
    Clock::time_point drawn_;
};

#endif

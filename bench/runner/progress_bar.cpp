#include "progress_bar.h"

#include <string>

namespace {

constexpr auto Delay = std::chrono::seconds(2);
constexpr auto Interval = std::chrono::milliseconds(200);
constexpr std::int64_t Width = 40;

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, std::int64_t total, bool enabled)
    : out_(out), total_(total > 0 ? total : 1), enabled_(enabled), begin_(Clock::now()), drawn_(begin_) {}

ProgressBar::~ProgressBar() {
    if (shown_) out_ << '\r' << std::string(Width + 24, ' ') << '\r' << std::flush;
}

void ProgressBar::Advance() {
    ++done_;
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (now - begin_ < Delay || now - drawn_ < Interval) return;
    drawn_ = now;
    shown_ = true;
    const std::int64_t done = done_ < total_ ? done_ : total_;
    const std::int64_t filled = done * Width / total_;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - begin_).count();
    out_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(Width - filled), ' ') << "] " << done * 100 / total_ << "% "
         << seconds << " s" << std::flush;
}

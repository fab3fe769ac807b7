// Reproducible random integers: the same seed gives the same numbers with
// every standard library, unlike std::uniform_int_distribution.
#ifndef TRAILGRID_BENCH_SEEDED_RANDOM_H
#define TRAILGRID_BENCH_SEEDED_RANDOM_H

#include <cstdint>
#include <random>

class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}

    // Uniform from 0 to n inclusive [n >= 0].
    std::int64_t Uniform(std::int64_t n) {
        const std::uint64_t range = static_cast<std::uint64_t>(n) + 1;
        // NB: rejecting the lowest 2^64 mod range values leaves a multiple
        // of range equally likely values, so the remainder is unbiased.
        const std::uint64_t reject = (0 - range) % range;
        for (;;) {
            const std::uint64_t value = engine_();
            if (value >= reject) return static_cast<std::int64_t>(value % range);
        }
    }

private:
    std::mt19937_64 engine_;
};

#endif

#include "random_source.h"

#include <chrono>
#include <memory>
#include <random>

namespace {

RandomSource FromEngine(std::shared_ptr<std::mt19937> engine) {
    return [engine = std::move(engine)](std::int32_t n) -> std::int32_t {
        if (n <= 0) return 0;
        return std::uniform_int_distribution<std::int32_t>(0, n)(*engine);
    };
}

}  // namespace

RandomSource MakeRandomSource() {
    std::random_device device;
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    // NB: the clock joins the device, which some platforms implement as a
    // fixed sequence.
    std::seed_seq seed{device(), device(), static_cast<std::uint32_t>(ticks),
                       static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) >> 32)};
    return FromEngine(std::make_shared<std::mt19937>(seed));
}

RandomSource MakeRandomSource(std::uint32_t seed) {
    return FromEngine(std::make_shared<std::mt19937>(seed));
}

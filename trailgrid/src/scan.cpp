#include "scan.h"

#include "area.h"

std::int32_t ScanLineBackward(std::int32_t, std::int32_t, const std::uint8_t*, std::int32_t, std::int32_t) {
    return 0;
}

std::int32_t ScanLineForward(std::int32_t, std::int32_t, const std::uint8_t*, std::int32_t, std::int32_t) {
    return 0;
}

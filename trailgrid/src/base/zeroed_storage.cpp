#include "base/zeroed_storage.h"

#include <cstdlib>

namespace {

thread_local std::int32_t callsBeforeFailure = 0;

}  // namespace

void* ZeroedStorage(std::size_t bytes) noexcept {
    if (callsBeforeFailure > 0 && --callsBeforeFailure == 0) return nullptr;
    return std::calloc(bytes, 1);
}

void FailZeroedStorage(std::int32_t n) noexcept { callsBeforeFailure = n > 0 ? n : 0; }

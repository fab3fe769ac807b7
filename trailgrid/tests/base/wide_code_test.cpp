#include "base/wide_code.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(WideCode, PortableSettingOverridesTheCpu) {
    struct Case {
        const char* setting;
        bool cpu;
        bool wanted;
        const char* why;
    };
    const Case cases[] = {
        {nullptr, true, true, "unset: the CPU decides"},
        {nullptr, false, false, "no x86-64-v3: never"},
        {"", true, true, "set empty counts as unset"},
        {"0", true, true, "0 keeps the wide code"},
        {"1", true, false, "1 forces the portable code"},
        {"yes", true, false, "any other value forces it too"},
        {"1", false, false, "forced on a CPU without the level"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideCodeWanted(c.setting, c.cpu), c.wanted) << (c.setting ? c.setting : "(unset)") << ": " << c.why;
}

// Registered once more with TRAILGRID_PORTABLE=1, where the searches must
// not take the wide copies; that run is how the tests reach the portable
// code on a machine that has x86-64-v3.
TEST(WideCode, EnvironmentIsHonoured) {
    if (!WideCodeWanted(std::getenv("TRAILGRID_PORTABLE"), true)) {
        EXPECT_FALSE(WideCodeEnabled());
    }
    if (!TRAILGRID_HAS_WIDE_CODE) {
        EXPECT_FALSE(WideCodeEnabled());
    }
}

}  // namespace

#include "tables/table_build.h"

#include "base/wide_code.h"
#include "tables/row_code.h"

namespace {

using table_rows::RowBuild;

template <bool Strict, bool Wide>
[[gnu::always_inline]] inline std::int64_t BuildFor(TableEntry* table, BuildLines& lines, const AreaView& area) {
    RowBuild<Strict, Wide> build(area, table, lines);
    return build.Sweep(1) + build.Sweep(-1);
}

template <bool Strict>
std::int64_t BuildInBestCode(TableEntry* table, BuildLines& lines, const AreaView& area) {
#if TRAILGRID_HAS_WIDE_CODE
    if (WideCodeEnabled()) {
        auto loop = [&]() __attribute__((always_inline)) { return BuildFor<Strict, true>(table, lines, area); };
        return RunWideCode(loop);
    }
#endif
    auto loop = [&]() __attribute__((always_inline)) { return BuildFor<Strict, false>(table, lines, area); };
    return RunPortableCode(loop);
}

}  // namespace

std::int64_t BuildTableRows(TableEntry* table, BuildLines& lines, const AreaView& area, bool strict) {
    return strict ? BuildInBestCode<true>(table, lines, area) : BuildInBestCode<false>(table, lines, area);
}

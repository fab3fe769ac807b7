#!/usr/bin/env bash
# Runs scripts/bench's report stage on the committed runs of bench-fixture/
# (two maps, three searches) and on copies whose CSV columns were moved or
# added to, and checks the summary's rows, the plot's medians and the plot.
#
#   bench_report_test.sh BENCH_REPORT WORK_DIR
set -euo pipefail
report=$1
work=$2
fixture=$(cd "$(dirname "$0")/bench-fixture" && pwd)
faults=0
fail() { echo "FAIL ($what): $*" >&2; faults=$((faults + 1)); }

# The medians per length bin of jps, worked out by hand from the two CSV
# files: bin 64 holds arena's six queries and den520d's two shortest.
expected_jps_dat=$'64 1.337 8\n192 50.946 2\n320 351.544 1'
expected_rows=(
    '| arena.map | 49 x 49 | 6 | 0.9 | 2.0 | 1.2 | 1.4 | 5.3 | 8.3 | 5.83 |'
    '| den520d.map | 256 x 257 | 5 | 22.4 | 243 | 21.5 | 217 | 280 | 1349 | 12.48 |'
    '| arena.map | 6 / 0 / 0 | 6 / 0 / 0 | 6 / 0 / 0 | 1.0000 | 1.0000 |'
    '| den520d.map | 5 / 0 / 0 | 5 / 0 / 0 | 5 / 0 / 0 | 1.0066 | 0.9947 |'
)

# Rewrites each CSV of the case's folder with awk program $1.
rewrite_csv() {
    local csv
    for csv in "$dir"/*.csv; do awk -F, -v OFS=, "$1" "$csv" >"$csv.new" && mv "$csv.new" "$csv"; done
}

cases=(
    "as the runner writes them"
    "a new column before the ones read"
    "the columns in reverse order"
    "a header without the us column"
)
for what in "${cases[@]}"; do
    dir="$work/${what// /-}"
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$fixture"/*.csv "$fixture"/*.json "$dir/"
    failed_args=()
    case $what in
        "as the runner writes them") failed_args=(--failed den520d) ;;
        "a new column before the ones read") rewrite_csv '{ $1 = $1 OFS (FNR == 1 ? "extra" : "x") } 1' ;;
        "the columns in reverse order")
            rewrite_csv '{ line = $NF; for (i = NF - 1; i >= 1; --i) line = line OFS $i; print line }' ;;
        "a header without the us column") rewrite_csv 'FNR == 1 { sub(/,us,/, ",micros,") } 1' ;;
    esac

    if [ "$what" = "a header without the us column" ]; then
        if "$report" --sample 6 "$dir" arena den520d 2>"$dir/stderr"; then
            fail "the report passed over a missing column"
        elif ! grep -q "no column us" "$dir/stderr"; then
            fail "the message does not name the missing column: $(cat "$dir/stderr")"
        fi
        continue
    fi

    if ! "$report" --sample 6 "${failed_args[@]}" "$dir" arena den520d 2>"$dir/stderr"; then
        fail "the report failed: $(cat "$dir/stderr")"
        continue
    fi
    summary="$dir/summary.md"
    for row in "${expected_rows[@]}"; do
        grep -qxF -- "$row" "$summary" || fail "summary.md lacks the row: $row"
    done
    if [ ${#failed_args[@]} -gt 0 ]; then
        grep -qxF '**Failed checks:** den520d (see the .txt files).' "$summary" || fail "summary.md does not name the failed map"
    elif grep -q 'Failed checks' "$summary"; then
        fail "summary.md names a failure that there was not"
    fi
    actual=$(cat "$dir/time-vs-length-jps.dat" 2>/dev/null || true)
    [ "$actual" = "$expected_jps_dat" ] || fail "jps medians per bin: got '$actual', expected '$expected_jps_dat'"
    for search in jps-full astar; do
        [ "$(wc -l <"$dir/time-vs-length-$search.dat" 2>/dev/null || echo 0)" = 3 ] ||
            fail "$search has not three length bins"
    done
    if command -v gnuplot >/dev/null; then
        [ "$(head -c 4 "$dir/time-vs-length.png" 2>/dev/null | od -An -c | tr -d ' ')" = '211PNG' ] ||
            fail "time-vs-length.png is not a PNG picture"
        grep -qF 'Plot: time-vs-length.png' "$summary" || fail "summary.md does not point at the plot"
    else
        echo "gnuplot is not installed: the plot is not checked" >&2
        grep -qF 'No plot: gnuplot is not installed' "$summary" || fail "summary.md does not say why there is no plot"
    fi
done
[ "$faults" = 0 ] || { echo "$faults faults" >&2; exit 1; }
echo "bench report: ${#cases[@]} cases passed"

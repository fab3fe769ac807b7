#!/usr/bin/env bash
# The report of scripts/bench's runs over the maps: from RESULTS/NAME.json and
# RESULTS/NAME.csv of each map NAME (trailgrid-bench --json, --csv) it writes
# RESULTS/summary.md with the tables per map, and RESULTS/time-vs-length.png,
# the median time per query against the query's optimal length, drawn with
# gnuplot (without gnuplot it says so and writes the summary alone).
#
#   bench_report.sh [--sample N] [--failed NAME]... RESULTS NAME...
#
# --sample N: the runs took N queries per map (0, the default: every query).
# --failed NAME: the run of NAME failed its checks; named in the summary.
# Needs jq. The CSV columns are read by their header names, so that a column
# added to the runner's CSV moves nothing here.
set -euo pipefail

sample=0
failed=()
while [ $# -gt 0 ]; do
    case $1 in
        --sample) sample=$2; shift 2 ;;
        --failed) failed+=("$2"); shift 2 ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] || { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 1; }
results=$1
shift
names=("$@")
command -v jq >/dev/null || { echo "bench_report.sh needs jq (Debian package jq)" >&2; exit 1; }

cores=$(nproc)
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)

# Median microseconds per query and search in bins of 128 units of the
# scenario's optimal length, over all maps: one file per search, lines
# "bin-centre median count".
rm -f "$results"/time-vs-length-*.dat "$results/time-vs-length.png"
csvs=()
for name in "${names[@]}"; do
    [ -f "$results/$name.csv" ] && csvs+=("$results/$name.csv")
done
if [ ${#csvs[@]} -gt 0 ]; then
    # NB: the runner quotes only its problem texts, which never hold the
    # columns read here; a quoted comma can only shift the columns after it.
    awk -F, '
        FNR == 1 {
            delete column
            for (i = 1; i <= NF; ++i) column[$i] = i
            for (need in wanted)
                if (!(need in column)) {
                    printf "%s: no column %s in its header\n", FILENAME, need >"/dev/stderr"
                    failed = 1
                    exit 1
                }
            s = column["search"]; l = column["optimal_length"]; t = column["us"]
            next
        }
        $l != "" && $t != "" { printf "%s %d %s\n", $s, int($l / 128) * 128 + 64, $t }
        BEGIN { wanted["search"]; wanted["optimal_length"]; wanted["us"] }
        END { exit failed }' "${csvs[@]}" >"$results/time-vs-length.points"
    sort -k1,1 -k2,2n -k3,3g "$results/time-vs-length.points" |
        awk -v dir="$results" '
            function flush() {
                if (n) print bin, (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2), n >(dir "/time-vs-length-" search ".dat")
            }
            $1 != search || $2 != bin { flush(); search = $1; bin = $2; n = 0 }
            { v[++n] = $3 }
            END { flush() }'
    rm -f "$results/time-vs-length.points"
fi

# One line per search that has points, in the runner's order of searches.
plotted=()
for search in jps jps-full astar optimal optimal-full; do
    [ -s "$results/time-vs-length-$search.dat" ] && plotted+=("$search")
done
plot_note="Plot: time-vs-length.png (gnuplot), the median time per length bin over all maps."
if [ ${#plotted[@]} -eq 0 ]; then
    plot_note="No plot: no query with a scenario length was timed."
    echo "$plot_note" >&2
elif ! command -v gnuplot >/dev/null; then
    plot_note="No plot: gnuplot is not installed (Debian package gnuplot-nox)."
    echo "$plot_note" >&2
else
    gnuplot <<PLOT
set terminal pngcairo size 1000,650 noenhanced
set output "$results/time-vs-length.png"
set title "trailgrid searches on the benchmark maps: median time per query ($cores cores, one used)"
set xlabel "optimal path length of the query (octile), bins of 128"
set ylabel "microseconds per query (median of the bin)"
set logscale y
set grid
set key top left
plot for [s in "${plotted[*]}"] "$results/time-vs-length-".s.".dat" using 1:2 with linespoints title s
PLOT
fi

# Times per map, then what the checks and the lengths say.
{
    echo "# trailgrid-bench on the benchmark maps"
    echo
    echo "Measured $(date -u +%Y-%m-%d) on $cpu, $cores cores (the runner uses one), Release build."
    if [ "$sample" = 0 ]; then
        echo "Every query of each scenario, each run once to warm up and once timed."
    else
        echo "Up to $sample queries per map, evenly spread over the scenario's lengths, each run once to"
        echo "warm up and once timed."
    fi
    echo "Times are microseconds per query; A\* / JPS is the ratio of the median times of astar and jps."
    echo
    echo "| map | size | queries | jps median | jps p90 | jps-full median | jps-full p90 | astar median | astar p90 | A\* / JPS |"
    echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|"
    for name in "${names[@]}"; do
        json="$results/$name.json"
        [ -f "$json" ] || continue
        jq -r 'def r(s): .results[] | select(.search == s);
               [.map, .map_width, .map_height, r("jps").queries, r("jps").median_us, r("jps").p90_us,
                r("jps-full").median_us, r("jps-full").p90_us, r("astar").median_us, r("astar").p90_us] | @tsv' "$json"
    done | awk -F'\t' '
        function us(v) { return sprintf(v >= 100 ? "%.0f" : "%.1f", v) }
        { printf "| %s | %d x %d | %d | %s | %s | %s | %s | %s | %s | %.2f |\n", $1, $2, $3, $4,
                 us($5), us($6), us($7), us($8), us($9), us($10), $9 / $5 }'
    echo
    echo "Paths: solved / unsolved / invalid answers, and the paths' octile length (straight step 1,"
    echo "diagonal √2) over the scenario's optimal length. The scenarios allow no diagonal step past a"
    echo "wall corner; the searches allow one past a single wall, so ratios below 1 are expected."
    echo
    echo "| map | jps | jps-full | astar | jps octile / optimal | astar octile / optimal |"
    echo "|---|---|---|---|---:|---:|"
    for name in "${names[@]}"; do
        json="$results/$name.json"
        [ -f "$json" ] || continue
        jq -r 'def r(s): .results[] | select(.search == s);
               def checks(s): "\(r(s).solved) / \(r(s).unsolved) / \(r(s).invalid)";
               def ratio(s): if r(s).optimal_length then r(s).octile_length / r(s).optimal_length else "-" end;
               [.map, checks("jps"), checks("jps-full"), checks("astar"), ratio("jps"), ratio("astar")] | @tsv' "$json"
    done | awk -F'\t' '
        function ratio(v) { return v == "-" ? v : sprintf("%.4f", v) }
        { printf "| %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, ratio($5), ratio($6) }'
    echo
    echo "$plot_note"
    if [ ${#failed[@]} -gt 0 ]; then
        echo
        echo "**Failed checks:** ${failed[*]} (see the .txt files)."
    fi
} >"$results/summary.md"

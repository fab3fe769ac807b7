#include "query_modes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "checks/agent_fit.h"
#include "checks/path_check.h"
#include "searches.h"
#include "support/octile_costs.h"
#include "weighted_check.h"

namespace {

using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;
using Clock = std::chrono::steady_clock;

// Fields and nearest answers checked cell by cell against the reference:
// the first few, since each costs a whole Dijkstra.
constexpr std::int64_t ReferenceChecks = 3;
constexpr std::size_t ShownFaults = 5;

::CornerRule StepRule(trailgrid::CornerRule rule) {
    return rule == trailgrid::CornerRule::Strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
}

OctileCost OctileBetween(PathPoint a, PathPoint b) {
    const std::int64_t dx = std::abs(a.X - b.X);
    const std::int64_t dy = std::abs(a.Y - b.Y);
    return OctileCost{std::max(dx, dy) - std::min(dx, dy), std::min(dx, dy)};
}

// Whether an agent of size at p keeps its cells off the border ring.
bool AgentInside(const Grid& cells, std::int32_t size, PathPoint p) {
    return p.X >= 1 && p.Y >= 1 && p.X + size <= cells.Width - 1 && p.Y + size <= cells.Height - 1;
}

struct Checker {
    const Workload& Work;
    const QueryModeOptions& Options;
    std::ostream& Err;
    QueryModeRun& Run;
    // What the agent moves on: the cells, or for a wider agent the
    // positions where it fits, on which it moves as one cell does.
    const Grid& Cells;
    const Connectivity& Regions;

    void Fault(const std::string& what) {
        if (static_cast<std::size_t>(Run.Faults) < ShownFaults)
            Err << QueryModeName(Options.Mode) << ": " << what << "\n";
        ++Run.Faults;
    }

    // The path is legal from start to end under the rule and as long as
    // reported (with terrain: for one cell, its exact terrain cost; for a
    // wider agent the steps alone); its octile cost.
    std::optional<OctileCost> Legal(const PathList& path, PathPoint start, PathPoint end, double length,
                                    const std::string& where) {
        const std::vector<PathPoint> points(path.begin(), path.end());
        const PathCheck check = CheckPath(Cells, points, start, end, PathShape::Legs, StepRule(Options.Rule));
        if (!check.Valid()) {
            Fault(where + ": " + check.Problem);
            return std::nullopt;
        }
        const OctileCost cost{check.StraightSteps, check.DiagonalSteps};
        const bool asLong = !Options.Terrain ? OctileLength(cost) == length
                                             : Options.AgentSize > 1 || CostOf(SumsAlong(Work, CellsAlong(points))) == length;
        if (!asLong) Fault(where + ": length " + std::to_string(length) + " is not its path's");
        return cost;
    }
};

std::string Where(std::size_t i, PathPoint s, PathPoint g) {
    return "query " + std::to_string(i) + " from (" + std::to_string(s.X) + ", " + std::to_string(s.Y) + ") to (" +
           std::to_string(g.X) + ", " + std::to_string(g.Y) + ")";
}

template <class Call>
double Timed(Call call) {
    call();
    const Clock::time_point begin = Clock::now();
    call();
    return std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
}

void Count(QueryModeRun& run, const SearchAnswer& answer) {
    ++run.Answers;
    run.Records += answer.Records;
    switch (answer.Result) {
    case SearchResult::Found: ++run.Found; break;
    case SearchResult::Partial: ++run.Partial; break;
    case SearchResult::BudgetExceeded: ++run.Exceeded; break;
    default: ++run.NoPath; break;
    }
}

void RunClosest(const Workload& w, const QueryModeOptions& o, Checker& check, std::vector<double>& times) {
    trailgrid::Searcher searcher(w.Area.Handle());
    SearchOptions options;
    options.Rule = o.Rule;
    options.MaxRecords = o.Budget;
    options.ClosestIfUnreachable = true;
    options.AgentSize = o.AgentSize;
    if (o.Terrain) options.Terrain = trailgrid::TerrainSearch::JumpPoints;
    PathList path;
    for (std::size_t i = 0; i < w.Queries.size(); ++i) {
        const PathPoint s{w.Queries[i].StartX + w.Where.Offset, w.Queries[i].StartY + w.Where.Offset};
        const PathPoint g{w.Queries[i].GoalX + w.Where.Offset, w.Queries[i].GoalY + w.Where.Offset};
        const trailgrid::Query q{s.X, s.Y, g.X, g.Y};
        SearchAnswer answer;
        // NB: once untimed first, so that the answer is timed as warm as the
        // plain search to its cell that follows it.
        searcher.Find(q, options, &path);
        times.push_back(Timed([&] { answer = searcher.Find(q, options, &path); }));
        Count(check.Run, answer);
        const std::string where = Where(i, s, g);
        if (answer.Result == SearchResult::BudgetExceeded || answer.Result == SearchResult::NoPath) continue;
        // A wider agent at a start near the border would cover the ring.
        if (answer.Result == SearchResult::RefusedEndpoints && o.AgentSize > 1 &&
            !AgentInside(w.Cells, o.AgentSize, s))
            continue;
        if (answer.Result != SearchResult::Found && answer.Result != SearchResult::Partial) {
            check.Fault(where + ": answer " + std::to_string(static_cast<int>(answer.Result)));
            continue;
        }
        check.Legal(path, s, answer.Reached, answer.Length, where);
        const bool joined = check.Regions.Connected(s.X, s.Y, g.X, g.Y);
        if (joined != (answer.Result == SearchResult::Found)) check.Fault(where + ": found and reachable disagree");
        if (answer.Result == SearchResult::Found) continue;
        // What the partial answer costs beside a plain search to its cell.
        check.Run.PartialMicroseconds += times.back();
        SearchOptions plain;
        plain.Rule = o.Rule;
        plain.AgentSize = o.AgentSize;
        plain.Terrain = options.Terrain;
        const trailgrid::Query toCell{s.X, s.Y, answer.Reached.X, answer.Reached.Y};
        check.Run.PlainMicroseconds += Timed([&] { searcher.Find(toCell, plain, nullptr); });
        // No cell of the start's region lies nearer to the goal.
        const OctileCost reached = OctileBetween(answer.Reached, g);
        for (std::int32_t y = 0; y < w.Cells.Height; ++y)
            for (std::int32_t x = 0; x < w.Cells.Width; ++x)
                if (Cheaper(OctileBetween(PathPoint{x, y}, g), reached) && check.Regions.Connected(s.X, s.Y, x, y)) {
                    check.Fault(where + ": a nearer reachable cell");
                    y = w.Cells.Height;
                    break;
                }
    }
}

// The free cells of the area, for drawing goals.
std::vector<PathPoint> FreeCells(const Grid& cells) {
    std::vector<PathPoint> free;
    for (std::int32_t y = 1; y + 1 < cells.Height; ++y)
        for (std::int32_t x = 1; x + 1 < cells.Width; ++x)
            if (!cells.Wall(x, y)) free.push_back(PathPoint{x, y});
    return free;
}

void RunNearest(const Workload& w, const QueryModeOptions& o, Checker& check, std::vector<double>& times) {
    trailgrid::Searcher searcher(w.Area.Handle());
    SearchOptions options;
    options.Rule = o.Rule;
    options.MaxRecords = o.Budget;
    options.AgentSize = o.AgentSize;
    if (o.Terrain) options.Terrain = trailgrid::TerrainSearch::JumpPoints;
    const std::vector<PathPoint> free = FreeCells(check.Cells);
    if (free.empty()) return;
    std::mt19937_64 random(o.Seed);
    std::uniform_int_distribution<std::size_t> pick(0, free.size() - 1);
    PathList path;
    std::vector<PathPoint> goals;
    for (std::size_t i = 0; i < w.Queries.size(); ++i) {
        const PathPoint s{w.Queries[i].StartX + w.Where.Offset, w.Queries[i].StartY + w.Where.Offset};
        // The scenario's goal and K - 1 free cells drawn at random.
        goals.assign(1, PathPoint{w.Queries[i].GoalX + w.Where.Offset, w.Queries[i].GoalY + w.Where.Offset});
        while (static_cast<std::int64_t>(goals.size()) < o.Goals) goals.push_back(free[pick(random)]);
        SearchAnswer answer;
        times.push_back(Timed([&] { answer = searcher.FindNearest(s, goals.data(), goals.size(), options, &path); }));
        Count(check.Run, answer);
        const std::string where = Where(i, s, goals[0]) + " and " + std::to_string(goals.size() - 1) + " more";
        if (answer.Result != SearchResult::Found) continue;
        if (answer.Index < 0 || answer.Index >= static_cast<std::int64_t>(goals.size())) {
            check.Fault(where + ": no goal's index");
            continue;
        }
        const std::optional<OctileCost> cost =
            check.Legal(path, s, goals[static_cast<std::size_t>(answer.Index)], answer.Length, where);
        // NB: with terrain the path's cost is checked above; a spread per
        // goal would cost more than the run.
        if (!cost || o.Terrain || i >= static_cast<std::size_t>(ReferenceChecks)) continue;
        const Grid& cells = check.Cells;
        const OctileCosts least = CheapestOctileCosts(cells, s, StepRule(o.Rule));
        for (const PathPoint& g : goals)
            if (!cells.Wall(g.X, g.Y) && least.Reached[cells.Index(g.X, g.Y)] &&
                Cheaper(least.Cost[cells.Index(g.X, g.Y)], *cost)) {
                check.Fault(where + ": a cheaper goal");
                break;
            }
    }
}

void RunFields(const Workload& w, const QueryModeOptions& o, Checker& check, std::vector<double>& times) {
    trailgrid::Searcher searcher(w.Area.Handle());
    SearchOptions options;
    options.Rule = o.Rule;
    if (o.Terrain) options.Terrain = trailgrid::TerrainSearch::JumpPoints;
    // The map's own cells, as a caller with a map in a larger area asks.
    const trailgrid::FieldBounds bounds{std::numeric_limits<double>::infinity(), w.Where.Offset, w.Where.Offset, w.MapWidth,
                                        w.MapHeight};
    const std::size_t cells = static_cast<std::size_t>(w.MapWidth) * static_cast<std::size_t>(w.MapHeight);
    const auto in = [&w](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y - w.Where.Offset) * static_cast<std::size_t>(w.MapWidth) +
               static_cast<std::size_t>(x - w.Where.Offset);
    };
    std::vector<double> distances(cells);
    std::vector<std::uint8_t> flow(cells);
    std::set<std::pair<std::int32_t, std::int32_t>> done;
    std::int64_t fields = 0;
    for (std::size_t i = 0; i < w.Queries.size(); ++i) {
        const PathPoint s{w.Queries[i].StartX + w.Where.Offset, w.Queries[i].StartY + w.Where.Offset};
        if (!done.insert({s.X, s.Y}).second) continue;
        SearchAnswer answer;
        times.push_back(Timed([&] {
            answer = searcher.Field(&s, 1, options, bounds, distances.data(), flow.data(), cells);
        }));
        Count(check.Run, answer);
        const PathPoint g{w.Queries[i].GoalX + w.Where.Offset, w.Queries[i].GoalY + w.Where.Offset};
        const std::string where = "field from (" + std::to_string(s.X) + ", " + std::to_string(s.Y) + ")";
        if (answer.Result != SearchResult::Found) {
            check.Fault(where + ": answer " + std::to_string(static_cast<int>(answer.Result)));
            continue;
        }
        if (o.Terrain) {
            // With terrain: the goal's distance is the weighted reference's
            // least cost on the first few fields.
            if (fields++ >= ReferenceChecks) continue;
            const std::optional<CostSums> least = LeastCost(w, s, g, StepRule(o.Rule));
            const double expected = least ? CostOf(*least) : std::numeric_limits<double>::infinity();
            if (distances[in(g.X, g.Y)] != expected) check.Fault(where + ": the goal's distance is not the reference's");
            continue;
        }
        // The distance to the query's goal is the optimal search's length.
        double length = 0;
        trailgrid::Searcher optimal(w.Area.Handle(), o.Rule);
        const SearchResult found = optimal.Optimal(s.X, s.Y, g.X, g.Y, nullptr, &length);
        const double expected = found == SearchResult::Found ? length : std::numeric_limits<double>::infinity();
        if (distances[in(g.X, g.Y)] != expected) check.Fault(where + ": the goal's distance is not Optimal's");
        if (fields++ >= ReferenceChecks) continue;
        const OctileCosts least = CheapestOctileCosts(w.Cells, s, StepRule(o.Rule));
        bool same = true;
        for (std::int32_t y = w.Where.Offset; same && y < w.Where.Offset + w.MapHeight; ++y)
            for (std::int32_t x = w.Where.Offset; same && x < w.Where.Offset + w.MapWidth; ++x) {
                const std::size_t at = w.Cells.Index(x, y);
                const double reference =
                    least.Reached[at] ? OctileLength(least.Cost[at]) : std::numeric_limits<double>::infinity();
                same = distances[in(x, y)] == reference;
            }
        if (!same) check.Fault(where + ": a distance differs from the reference's");
    }
}

void RunBudget(const Workload& w, const QueryModeOptions& o, Checker& check, std::vector<double>& times) {
    trailgrid::Searcher searcher(w.Area.Handle());
    trailgrid::Searcher unbounded(w.Area.Handle());
    SearchOptions options;
    options.Rule = o.Rule;
    options.MaxRecords = o.Budget;
    options.AgentSize = o.AgentSize;
    if (o.Terrain) options.Terrain = trailgrid::TerrainSearch::JumpPoints;
    PathList path;
    PathList whole;
    for (std::size_t i = 0; i < w.Queries.size(); ++i) {
        const PathPoint s{w.Queries[i].StartX + w.Where.Offset, w.Queries[i].StartY + w.Where.Offset};
        const PathPoint g{w.Queries[i].GoalX + w.Where.Offset, w.Queries[i].GoalY + w.Where.Offset};
        const trailgrid::Query q{s.X, s.Y, g.X, g.Y};
        SearchAnswer answer;
        times.push_back(Timed([&] { answer = searcher.Find(q, options, &path); }));
        Count(check.Run, answer);
        SearchOptions plain;
        plain.Rule = o.Rule;
        plain.AgentSize = o.AgentSize;
        plain.Terrain = options.Terrain;
        const SearchAnswer expected = unbounded.Find(q, plain, &whole);
        const bool fits = expected.Records <= o.Budget;
        const std::string where = Where(i, s, g);
        // NB: a spread checks its budget before each expansion, so its last
        // ones may pass the budget and still end within it.
        const bool same = answer.Result == expected.Result && answer.Length == expected.Length;
        const bool stopped = answer.Result == SearchResult::BudgetExceeded;
        if (o.Terrain ? !(same || (stopped && !fits)) : fits ? !same : !stopped)
            check.Fault(where + ": the budget's answer is not the unbudgeted one's");
    }
}

}  // namespace

std::string_view QueryModeName(QueryMode mode) {
    switch (mode) {
    case QueryMode::Closest: return "closest";
    case QueryMode::Nearest: return "nearest";
    case QueryMode::Field: return "field";
    case QueryMode::Budget: return "budget";
    }
    return "closest";
}

std::optional<QueryMode> QueryModeByName(std::string_view name) {
    for (const QueryMode mode : {QueryMode::Closest, QueryMode::Nearest, QueryMode::Field, QueryMode::Budget})
        if (QueryModeName(mode) == name) return mode;
    return std::nullopt;
}

QueryModeRun RunQueryMode(const Workload& workload, const QueryModeOptions& options, std::ostream& err) {
    QueryModeRun run;
    // NB: fields take their size apart; the other modes are checked on the
    // positions of their agent's size.
    std::optional<Grid> positions;
    std::optional<Connectivity> regions;
    if (options.AgentSize > 1 && options.Mode != QueryMode::Field) {
        positions.emplace(AgentPositions(workload.Cells, options.AgentSize));
        regions.emplace(*positions);
    }
    Checker check{workload, options, err, run, positions ? *positions : workload.Cells,
                  regions ? *regions : workload.Regions};
    std::vector<double> times;
    switch (options.Mode) {
    case QueryMode::Closest: RunClosest(workload, options, check, times); break;
    case QueryMode::Nearest: RunNearest(workload, options, check, times); break;
    case QueryMode::Field: RunFields(workload, options, check, times); break;
    case QueryMode::Budget: RunBudget(workload, options, check, times); break;
    }
    if (run.Faults > static_cast<std::int64_t>(ShownFaults))
        err << QueryModeName(options.Mode) << ": and " << run.Faults - static_cast<std::int64_t>(ShownFaults)
            << " more\n";
    for (const double t : times) run.TotalMilliseconds += t / 1000;
    if (!times.empty()) {
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        run.MedianMicroseconds = times[times.size() / 2];
    }
    return run;
}

void WriteQueryModeTable(std::ostream& out, const Workload& workload, const QueryModeOptions& options,
                         const QueryModeRun& run) {
    out << workload.Name << ": " << QueryModeName(options.Mode) << " (" << RuleName(options.Rule) << ")";
    if (options.Mode == QueryMode::Nearest) out << ", " << options.Goals << " goals";
    if (options.Budget != SearchOptions::NoRecordLimit) out << ", budget " << options.Budget;
    if (options.AgentSize > 1 && options.Mode != QueryMode::Field)
        out << ", agent size " << options.AgentSize;
    if (options.Terrain) out << ", terrain";
    out << "\n  " << run.Answers << (options.Mode == QueryMode::Field ? " fields" : " answers") << ": " << run.Found
        << " found, " << run.Partial << " partial, " << run.Exceeded << " over budget, " << run.NoPath
        << " other\n  median " << std::fixed << std::setprecision(1) << run.MedianMicroseconds << " us, total "
        << std::setprecision(2) << run.TotalMilliseconds << " ms, " << run.Records << " records, " << run.Faults
        << " faults\n";
    if (run.PlainMicroseconds > 0)
        out << "  partial answers " << std::setprecision(2) << run.PartialMicroseconds / run.PlainMicroseconds
            << " x the time of plain searches to their cells\n";
    out.unsetf(std::ios::floatfield);
}

void WriteQueryModeJson(std::ostream& out, const Workload& workload, const QueryModeOptions& options,
                        const QueryModeRun& run) {
    std::string name;
    for (const char c : workload.Name) {
        if (c == '"' || c == '\\') name += '\\';
        name += c;
    }
    out << "{\"map\": \"" << name << "\", \"query\": \"" << QueryModeName(options.Mode) << "\", \"rule\": \""
        << RuleName(options.Rule) << "\", \"goals\": " << (options.Mode == QueryMode::Nearest ? options.Goals : 0)
        << ", \"budget\": "
        << (options.Budget == SearchOptions::NoRecordLimit ? std::string("null") : std::to_string(options.Budget))
        << ", \"agent_size\": " << (options.Mode == QueryMode::Field ? 1 : options.AgentSize)
        << ", \"terrain\": " << (options.Terrain ? "true" : "false")
        << ", \"answers\": " << run.Answers << ", \"found\": " << run.Found << ", \"partial\": " << run.Partial
        << ", \"over_budget\": " << run.Exceeded << ", \"other\": " << run.NoPath << ", \"records\": " << run.Records
        << ", \"partial_us\": " << run.PartialMicroseconds << ", \"plain_us\": " << run.PlainMicroseconds
        << ", \"median_us\": " << run.MedianMicroseconds << ", \"total_ms\": " << run.TotalMilliseconds
        << ", \"faults\": " << run.Faults << "}\n";
}

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "searcher/usable_cores.h"
#include "trailgrid/searcher.h"

namespace trailgrid {

namespace {

// NB: workers take queries in runs of up to this many, so that neighbouring
// answers are mostly written by one thread and the shared counter is
// touched rarely. Runs shorten towards the end of the batch (to about a
// quarter of each thread's share of what is left), so that the threads
// finish within about one query of each other instead of one run.
constexpr std::size_t LongestRun = 8;
constexpr std::size_t RunsPerThreadLeft = 4;

// One worker's paths, back to back, in the order it answered them. NB: a
// cache line each, since every worker grows its own after every query.
struct alignas(64) WorkerPaths {
    std::vector<PathPoint> Points;
};

struct Batch {
    AreaHandle Area;
    const Query* Queries;
    std::size_t Count;
    SearchKind Kind;
    CornerRule Rule;
    const SearchOptions* Options;  // null: Search by Kind and Rule; else Find
    std::size_t Threads;
    BatchResults& Results;
    // Per query: which worker holds its path, and where in its points.
    std::vector<std::uint32_t> Owner;
    std::vector<std::size_t> At;
    std::vector<WorkerPaths> Workers;
    // NB: the one field that the workers write, on a cache line of its own,
    // so that taking a run does not evict what they all read.
    alignas(64) std::atomic<std::size_t> Next{0};
};

// Answers query i into the batch's arrays; its path is appended to own.
void Answer(Batch& batch, Searcher& searcher, PathList& path, std::size_t i, std::uint32_t worker) {
    double length = 0;
    // NB: a Searcher that could not get its memory has no area and would
    // refuse every query; these ran out of memory instead.
    SearchResult result = SearchResult::OutOfMemory;
    if (!searcher.Area()) {
        path.Clear();
    } else if (batch.Options) {
        const SearchAnswer answer = searcher.Find(batch.Queries[i], *batch.Options, &path);
        result = answer.Result;
        length = answer.Length;
    } else {
        result = searcher.Search(batch.Kind, batch.Queries[i], &path, &length);
    }
    std::vector<PathPoint>& own = batch.Workers[worker].Points;
    const std::size_t at = own.size();
    try {
        own.insert(own.end(), path.begin(), path.end());
    } catch (const std::bad_alloc&) {
        own.resize(at);
        result = SearchResult::OutOfMemory;
        length = 0;
    }
    batch.Results.Results[i] = result;
    batch.Results.Lengths[i] = length;
    batch.Results.Offsets[i + 1] = own.size() - at;
    batch.Owner[i] = worker;
    batch.At[i] = at;
}

// The length of the run to take when the queries from next on are left.
// NB: next comes from the worker's own last run, not the counter, so that
// taking a run stays one atomic operation; the others have taken more
// since, which only makes the run a little longer than it needs to be.
std::size_t RunLength(const Batch& batch, std::size_t next) {
    const std::size_t left = next < batch.Count ? batch.Count - next : 0;
    return std::clamp<std::size_t>(left / (batch.Threads * RunsPerThreadLeft), 1, LongestRun);
}

void Work(Batch& batch, std::uint32_t worker) {
    Searcher searcher(batch.Area, batch.Rule);
    PathList path;
    std::size_t run = RunLength(batch, 0);
    for (;;) {
        const std::size_t first = batch.Next.fetch_add(run, std::memory_order_relaxed);
        if (first >= batch.Count) return;
        const std::size_t last = std::min(batch.Count, first + run);
        for (std::size_t i = first; i < last; ++i) Answer(batch, searcher, path, i, worker);
        run = RunLength(batch, last);
    }
}

// Turns the path sizes in Offsets[1..] into offsets and gathers the points.
// NB: appended into reserved room, so that each point is written once;
// resizing first would also write every point as zero.
void Gather(Batch& batch) {
    BatchResults& results = batch.Results;
    results.Offsets[0] = 0;
    for (std::size_t i = 0; i < batch.Count; ++i) results.Offsets[i + 1] += results.Offsets[i];
    results.Points.reserve(results.Offsets[batch.Count]);
    for (std::size_t i = 0; i < batch.Count; ++i) {
        const std::size_t size = results.Offsets[i + 1] - results.Offsets[i];
        if (size == 0) continue;
        const PathPoint* from = batch.Workers[batch.Owner[i]].Points.data() + batch.At[i];
        results.Points.insert(results.Points.end(), from, from + size);
    }
}

// Runs the batch on up to threads threads, the calling one included; fewer
// when the system will not start more. Returns how many ran.
std::size_t RunWorkers(Batch& batch, std::size_t threads) {
    std::vector<std::thread> started;
    started.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            started.emplace_back(Work, std::ref(batch), static_cast<std::uint32_t>(t));
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    Work(batch, 0);
    for (std::thread& thread : started) thread.join();
    return started.size() + 1;
}

// NB: both batch calls run here; options null asks for Search by kind.
std::size_t RunBatch(AreaHandle area, const Query* queries, std::size_t count, SearchKind kind, CornerRule rule,
                     const SearchOptions* options, std::size_t threads, BatchResults& results) {
    results.Results.clear();
    results.Lengths.clear();
    results.Offsets.clear();
    results.Points.clear();
    if (!area || (count > 0 && !queries)) return 0;
    std::size_t wanted = threads == 0 ? UsableCores() : threads;
    wanted = std::min(wanted, count);
    try {
        results.Offsets.assign(count + 1, 0);
        if (count == 0) return 0;
        results.Results.resize(count);
        results.Lengths.resize(count);
        Batch batch{area, queries, count, kind, rule, options, wanted, results, {}, {}, {}, {}};
        batch.Owner.resize(count);
        batch.At.resize(count);
        batch.Workers.resize(wanted);
        const std::size_t ran = RunWorkers(batch, wanted);
        Gather(batch);
        return ran;
    } catch (const std::bad_alloc&) {
        results = BatchResults{};
        return 0;
    }
}

}  // namespace

TRAILGRID_API std::size_t SearchBatch(AreaHandle area, const Query* queries, std::size_t count, SearchKind kind,
                                      std::size_t threads, BatchResults& results, CornerRule rule) {
    return RunBatch(area, queries, count, kind, rule, nullptr, threads, results);
}

TRAILGRID_API std::size_t FindBatch(AreaHandle area, const Query* queries, std::size_t count,
                                    const SearchOptions& options, std::size_t threads, BatchResults& results) {
    return RunBatch(area, queries, count, SearchKind::Optimal, options.Rule, &options, threads, results);
}

}  // namespace trailgrid

#include "query_sample.h"

std::vector<Query> SampleQueries(const std::vector<Query>& queries, std::int64_t count) {
    const auto total = static_cast<std::int64_t>(queries.size());
    if (total <= count) return queries;
    std::vector<Query> sample;
    sample.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        sample.push_back(queries[static_cast<std::size_t>((2 * i + 1) * total / (2 * count))]);
    }
    return sample;
}

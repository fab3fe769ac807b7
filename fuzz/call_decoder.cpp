#include "call_decoder.h"

#include <cstring>
#include <iterator>

namespace {

// Small working sides, sides that work but are no power of two, and sides
// that must be refused: too small, not a multiple of 8, negative, or with
// bitmaps far beyond any memory.
constexpr std::int32_t Sides[] = {
    8,  16, 32, 64,  128, 8,          16,         32,         64,        24,        40,
    0,  1,  2,  4,   7,   12,         -1,         -16,        1 << 24,   1 << 30,   INT32_MAX,
    INT32_MIN,  0x7FFFFFF8,
};

constexpr CallKind Kinds[] = {
    CallKind::CreateArea, CallKind::DeleteArea, CallKind::AddWall, CallKind::DeleteWall,
    CallKind::IsWall,     CallKind::Scatter,    CallKind::Line,    CallKind::JpsOnly,
    CallKind::JpsPathfind, CallKind::AStar,   CallKind::MakeSearcher, CallKind::DropSearcher,
    CallKind::SearcherSearch, CallKind::Connected, CallKind::Batch, CallKind::BulkEdit,
    CallKind::LoadMap, CallKind::CostEdit, CallKind::Find, CallKind::Sliced, CallKind::Nearest,
    CallKind::Field, CallKind::Sight, CallKind::Smooth, CallKind::AnyAngle, CallKind::FindBatch,
    CallKind::AnyAngleBatch,
};

// Mostly small budgets, which stop searches; now and then none at all, or
// refused ones.
constexpr std::int64_t Budgets[] = {1, 2, 3, 5, 8, 13, 20, 40, 80, 200, 1000, INT64_MAX, 0, -1, INT64_MIN};

// Mostly sizes that fit small areas; now and then refused ones.
constexpr std::int32_t AgentSizes[] = {1, 2, 3, 2, 4, 5, 8, 32, 0, 33, -1, INT32_MAX};

// Costs in range, most of them low, and the ones just past it.
constexpr std::int32_t EdgeCosts[] = {0, 256, -1, INT32_MIN, 255, 1};

// Mostly one and two threads; now and then every core, or more threads than queries.
constexpr std::uint8_t Threads[] = {1, 2, 1, 2, 1, 2, 0, 7};

}  // namespace

std::int32_t Coordinate::On(std::int32_t side) const {
    switch (kind) {
    case Kind::Inner: return 1 + value % (side - 2);
    case Kind::Ring: return value % 2 == 0 ? 0 : side - 1;
    case Kind::Outside: return value % 2 == 0 ? -1 - value / 2 : side + value / 2;
    case Kind::Raw: break;
    }
    return value;
}

std::uint8_t CallDecoder::Byte() {
    if (position_ == size_) {
        exhausted_ = true;
        return 0;
    }
    return data_[position_++];
}

Coordinate CallDecoder::ReadCoordinate() {
    const std::uint8_t kind = Byte();
    if (kind < 160) return {Coordinate::Kind::Inner, Byte()};
    if (kind < 200) return {Coordinate::Kind::Ring, kind};
    if (kind < 230) return {Coordinate::Kind::Outside, Byte() % 8};
    std::uint8_t bytes[4];
    for (std::uint8_t& b : bytes) b = Byte();
    std::int32_t raw;
    std::memcpy(&raw, bytes, sizeof raw);
    return {Coordinate::Kind::Raw, raw};
}

void CallDecoder::ReadCell(Call& call) {
    call.x = ReadCoordinate();
    call.y = ReadCoordinate();
}

void CallDecoder::ReadEndpoints(Call& call) {
    ReadCell(call);
    call.goalX = ReadCoordinate();
    call.goalY = ReadCoordinate();
}

std::int64_t CallDecoder::ReadSize() {
    const std::uint8_t kind = Byte();
    if (kind < 200) return kind % 40;
    if (kind < 220) return -static_cast<std::int64_t>(kind % 5);
    if (kind < 240) return 100 + kind % 60;
    std::uint8_t bytes[4];
    for (std::uint8_t& b : bytes) b = Byte();
    std::int32_t raw;
    std::memcpy(&raw, bytes, sizeof raw);
    return std::int64_t{raw} << (kind % 32);
}

void CallDecoder::ReadKindAndRule(Call& call, std::uint8_t how) {
    call.searchKind = how % 5;
    call.strict = (how / 5) % 2 != 0;
}

OptionBytes CallDecoder::ReadOptions() {
    OptionBytes options;
    options.bits = Byte();
    if (options.bits & 0x40) options.maxRecords = Budgets[Byte() % std::size(Budgets)];
    if (options.bits & 0x80) options.agentSize = AgentSizes[Byte() % std::size(AgentSizes)];
    return options;
}

void CallDecoder::ReadCells(Call& call, int coordinates) {
    call.queryCount = Byte() % (MaximumBatchQueries + 1);
    for (int i = 0; i < call.queryCount; ++i)
        for (int c = 0; c < coordinates; ++c) call.queries[i][c] = ReadCoordinate();
}

bool CallDecoder::Next(Call& call) {
    call = Call{};
    call.kind = Kinds[Byte() % std::size(Kinds)];
    switch (call.kind) {
    case CallKind::CreateArea: call.side = Sides[Byte() % std::size(Sides)]; break;
    case CallKind::DeleteArea: call.area = Byte(); break;
    case CallKind::AddWall:
    case CallKind::DeleteWall:
    case CallKind::IsWall:
        call.area = Byte();
        ReadCell(call);
        break;
    case CallKind::Scatter:
        call.area = Byte();
        call.seed = Byte();
        call.density = Byte();
        break;
    case CallKind::Line:
        call.area = Byte();
        ReadCell(call);
        call.direction = Byte() % 16;
        call.length = Byte() % 64;
        break;
    case CallKind::JpsOnly:
    case CallKind::JpsPathfind:
    case CallKind::AStar:
        call.area = Byte();
        ReadEndpoints(call);
        call.withList = Byte() % 8 != 0;
        break;
    case CallKind::MakeSearcher:
        call.area = Byte();
        call.strict = Byte() % 2 != 0;
        break;
    case CallKind::DropSearcher: call.searcher = Byte(); break;
    case CallKind::SearcherSearch: {
        call.searcher = Byte();
        const std::uint8_t how = Byte();
        ReadKindAndRule(call, how);
        call.byKind = (how / 10) % 2 != 0;
        call.withLength = (how / 20) % 2 != 0;
        ReadEndpoints(call);
        call.withList = Byte() % 8 != 0;
        break;
    }
    case CallKind::Connected:
        call.searcher = Byte();
        ReadEndpoints(call);
        break;
    case CallKind::Batch: {
        call.area = Byte();
        const std::uint8_t how = Byte();
        ReadKindAndRule(call, how);
        call.threads = Threads[(how / 10) % std::size(Threads)];
        call.queryCount = Byte() % (MaximumBatchQueries + 1);
        for (int i = 0; i < call.queryCount; ++i)
            for (Coordinate& c : call.queries[i]) c = ReadCoordinate();
        break;
    }
    case CallKind::BulkEdit: {
        call.area = Byte();
        ReadCell(call);
        call.width = ReadSize();
        call.height = ReadSize();
        const std::uint8_t how = Byte();
        call.edit = how % 3;
        call.rowPadding = static_cast<std::int32_t>((how / 3) % 4) - 1;
        call.noBits = how >= 250;
        call.seed = Byte();
        call.density = Byte();
        break;
    }
    case CallKind::LoadMap:
        call.format = Byte() % 3;
        call.width = 1 + Byte() % 62;
        call.height = 1 + Byte() % 62;
        call.flaw = Byte();
        call.rowPadding = Byte() % 3;
        call.seed = Byte();
        call.density = Byte();
        break;
    case CallKind::CostEdit: {
        call.area = Byte();
        call.edit = Byte() % 4;
        ReadCell(call);
        call.width = ReadSize();
        call.height = ReadSize();
        const std::uint8_t cost = Byte();
        call.cost = cost < 240 ? 1 + cost % 12 * (cost % 3 == 0 ? 20 : 1) : EdgeCosts[cost % std::size(EdgeCosts)];
        call.seed = Byte();
        call.density = Byte();
        break;
    }
    case CallKind::Find:
        call.searcher = Byte();
        call.options = ReadOptions();
        ReadEndpoints(call);
        call.withList = Byte() % 8 != 0;
        break;
    case CallKind::Sliced: {
        call.searcher = Byte();
        call.options = ReadOptions();
        ReadEndpoints(call);
        const std::uint8_t slice = Byte();
        call.slice = slice < 250 ? 1 + slice % 40 : slice == 250 ? 0 : slice == 251 ? -3 : INT64_MAX;
        call.interrupt = Byte();
        call.withList = Byte() % 8 != 0;
        break;
    }
    case CallKind::Nearest:
        call.searcher = Byte();
        call.options = ReadOptions();
        call.interrupt = Byte();
        ReadCell(call);
        ReadCells(call, 2);
        call.withList = Byte() % 8 != 0;
        break;
    case CallKind::Field:
        call.searcher = Byte();
        call.options = ReadOptions();
        call.interrupt = Byte();
        ReadCell(call);
        call.width = ReadSize();
        call.height = ReadSize();
        call.density = Byte();
        ReadCells(call, 2);
        break;
    case CallKind::Sight:
        call.area = Byte();
        call.strict = Byte() % 2 != 0;  // between corners
        ReadEndpoints(call);
        break;
    case CallKind::Smooth:
        call.searcher = Byte();
        call.options = ReadOptions();
        call.interrupt = Byte();
        ReadEndpoints(call);
        break;
    case CallKind::AnyAngle:
        call.area = Byte();
        call.options = ReadOptions();
        ReadEndpoints(call);
        call.withList = Byte() % 8 != 0;
        break;
    case CallKind::FindBatch:
    case CallKind::AnyAngleBatch:
        call.area = Byte();
        call.options = ReadOptions();
        call.threads = Threads[Byte() % std::size(Threads)];
        ReadCells(call, 4);
        break;
    }
    return !exhausted_;
}

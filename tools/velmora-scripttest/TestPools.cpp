/*
 * Starves a named block pool by taking its free blocks, and gives them back on request or at the
 * end of the run. The blocks are kept in one map by pool name, which all three public functions
 * share.
 */
#include "TestPools.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/memory/BlockPool.h"

namespace test_functions {
namespace {

struct Taken {
    BlockPool* mpPool = nullptr;
    std::vector<void*> mBlocks;
};

std::map<std::string, Taken>& Dry()
{
    static std::map<std::string, Taken> sDry;
    return sDry;
}

BlockPool* FindPool(const char* name)
{
    for (BlockPool* pool = BlockPool::GetFirstPool(); pool; pool = pool->GetNextPool())
        if (pool->GetName() && std::strcmp(pool->GetName(), name) == 0)
            return pool;
    return nullptr;
}

void Refill(Taken& taken)
{
    for (void* block : taken.mBlocks)
        taken.mpPool->Free(block);
    taken.mBlocks.clear();
    taken.mpPool->SetChunkLimit(0);
}

} // namespace

int PoolRunDry(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    BlockPool* pool = name ? FindPool(name) : nullptr;
    // A pool with a growth count of zero also answers nil and is left untouched.
    if (!pool || pool->GetGrowthBlockCount() == 0) {
        lua_pushnil(L);
        return 1;
    }
    // A repeated call finds the same entry and adds to it, so one refill returns the blocks of
    // both calls.
    Taken& taken = Dry()[name];
    taken.mpPool = pool;
    // Must precede the loop: with growth stopped at the present chunks, Alloc ends in null once
    // the free blocks are gone.
    pool->SetChunkLimit(pool->GetChunkCount());
    int count = 0;
    while (void* block = pool->Alloc()) {
        taken.mBlocks.push_back(block);
        ++count;
    }
    lua_pushinteger(L, count);
    return 1;
}

int PoolRefill(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    auto found = name ? Dry().find(name) : Dry().end();
    if (found == Dry().end()) {
        lua_pushboolean(L, false);
        return 1;
    }
    Refill(found->second);
    Dry().erase(found);
    lua_pushboolean(L, true);
    return 1;
}

void RefillAllPools()
{
    for (auto& [name, taken] : Dry())
        Refill(taken);
    Dry().clear();
}

} // namespace test_functions

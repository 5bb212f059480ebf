#pragma once

struct lua_State;

// Replaces math.random and math.randomseed of a new state with the same
// functions over the engine's generator (core/math/RandomNumbers.h), so
// scripts and the script function RandomSeed share one sequence.
void InstallEngineRandom(lua_State* L);

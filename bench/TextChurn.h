/*
 * Times text allocation under churn, with a 64-slot ring that keeps recent copies alive while
 * older ones are replaced.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

// Create, copy and destroy texts of 20-200 characters.
template <class Text>
void TextChurn(benchmark::State& state)
{
    std::vector<Text> pool(64);
    size_t i = 0;
    for (auto _ : state) {
        // Lengths run 20, 57, 94 and so on; 181 is prime, so all 181 come up before one repeats.
        size_t len = 20 + (i * 37) % 181;
        Text t(len, 'a');
        Text copy = t;
        pool[i % pool.size()] = std::move(copy);
        ++i;
    }
}

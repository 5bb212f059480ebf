#pragma once

#include <cstdint>

#include "render/effects/effect/Z6Effect.h"

// A valid effect of one pass that draws nothing: the base of test and
// benchmark effects that only watch parameter writes or their own life.
class PasslessEffect : public Z6Effect {
public:
    PasslessEffect(int type = 0, uint32_t variance = 0) : Z6Effect(type, variance) {}

    int PassCount() override { return 1; }
    int GetPassCount() override { return 1; }
    void End() override {}
    void BeginPass(int) override {}
    void RenderInstance(const Z6RenderInst&, int) override {}
    void EndPass() override {}
    bool IsValid() override { return true; }
};

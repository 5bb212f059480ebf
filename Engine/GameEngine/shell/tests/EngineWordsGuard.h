#pragma once

#include "shell/GameEngine.h"

namespace shell_test {

// The engine's words that outlive a start (the reset word, the audio levels)
// put back as a test found them, so that one suite's starts leave nothing for
// the next when every suite runs in one process.
class EngineWordsGuard {
public:
    EngineWordsGuard() : mFlags(GameEngine::GetResetFlags())
    {
        for (int level = 0; level < GameEngine::eAudioLevelCount; ++level)
            mLevels[level] = GameEngine::GetAudioLevel(static_cast<GameEngine::AudioLevel>(level));
    }
    ~EngineWordsGuard()
    {
        GameEngine::SetResetCode(mFlags & GameEngine::kResetCodeMask, true);
        for (int n = 0; n < GameEngine::kUserBitCount; ++n)
            GameEngine::SetResetUserBit(n, (mFlags >> (n + GameEngine::kUserBitShift)) & 1u);
        GameEngine::SetSubProjectIndex(int(mFlags & GameEngine::kSubProjectMask));
        for (int level = 0; level < GameEngine::eAudioLevelCount; ++level)
            GameEngine::SetAudioLevel(static_cast<GameEngine::AudioLevel>(level), mLevels[level]);
    }
    EngineWordsGuard(const EngineWordsGuard&) = delete;
    EngineWordsGuard& operator=(const EngineWordsGuard&) = delete;

private:
    uint32_t mFlags;
    float mLevels[GameEngine::eAudioLevelCount] = {};
};

} // namespace shell_test

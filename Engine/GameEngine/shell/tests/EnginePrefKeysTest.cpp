/*
 * Checks the table of preference keys against the symbols made from it and against the audio
 * levels. The first test walks the whole table for distinct keys; the second ties each audio level
 * to its key text, type and default.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/EnginePrefKeys.h"
#include "shell/GameEngine.h"

namespace {

TEST(EnginePrefKeysTest, KeyTextsAreDistinctAndCaseInsensitive)
{
    std::set<uint64_t> keys;
    for (int i = 0; i < ePrefCount; ++i) {
        const Symbol& key = GetEnginePrefKey(static_cast<EnginePref>(i));
        EXPECT_EQ(key, Symbol(kEnginePrefKeys[i].mpText));
        // insert reports false when the CRC is already in the set, so two texts that hash alike
        // fail here, and the message names the second.
        EXPECT_TRUE(keys.insert(key.mCrc64).second) << kEnginePrefKeys[i].mpText;
    }
    EXPECT_EQ(GetEnginePrefKey(ePrefVolumeMaster), Symbol("volume master"));
    EXPECT_EQ(GetEnginePrefKey(ePrefLUASystemFile), Symbol("lua system file"));
}

TEST(EnginePrefKeysTest, EachAudioLevelFollowsItsOwnKey)
{
    // Listed in the order of GameEngine::AudioLevel: the index is the level, so a new level needs
    // its text at the same place.
    const char* const texts[GameEngine::eAudioLevelCount] = {
        "Volume Master",    "Volume Voice",    "Volume Sound",    "Volume Music",    "Volume Ambient",
        "Audio Mix Master", "Audio Mix Voice", "Audio Mix Sound", "Audio Mix Music", "Audio Mix Ambient",
    };
    for (int level = 0; level < GameEngine::eAudioLevelCount; ++level) {
        const EnginePref pref = GameEngine::GetAudioLevelPref(static_cast<GameEngine::AudioLevel>(level));
        // Compares the spelling with its case, which comparing Symbols would let pass.
        EXPECT_STREQ(kEnginePrefKeys[pref].mpText, texts[level]);
        EXPECT_EQ(kEnginePrefKeys[pref].mType, EnginePrefType::eFloat);
        EXPECT_EQ(kEnginePrefKeys[pref].mDefault, 1.0f);
    }
}

} // namespace

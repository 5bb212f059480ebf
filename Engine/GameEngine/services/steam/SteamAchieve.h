#pragma once

#include <cstdint>

#include "core/text/String.h"

// Statistics, achievements and rich presence on the store platform, when the
// game runs under it; without it (always, on this platform) the first frame
// after start-up prints "Steam not running. " once and every operation
// answers false or does nothing. One load attempt per process. Main thread.
namespace SteamAchieve {

// The callback parameters as read here: the game id, then the result code.
struct UserStatsReceived_t {
    static constexpr int32_t kCallbackId = 1101;
    uint64_t m_nGameID;
    int32_t m_eResult;
    unsigned char mRest[12];
};
struct UserStatsStored_t {
    static constexpr int32_t kCallbackId = 1102;
    uint64_t m_nGameID;
    int32_t m_eResult;
    unsigned char mRest[4];
};
struct UserAchievementStored_t {
    static constexpr int32_t kCallbackId = 1103;
    unsigned char mBytes[152];
};

constexpr int32_t kResultOK = 1;
constexpr int32_t kResultInvalidParam = 8;

// Steam support is started: the next update makes the one attempt.
void Create();
// Once a frame: the attempt, then the callbacks and a pending store.
void Update();
// Unloads what was loaded; the attempt is not made again in this process.
void Shutdown();

bool SetAchievement(const String& name);
bool SetStatInt(const String& name, int32_t value);
bool SetStatFloat(const String& name, float value);
bool GetStatInt(const String& name, int32_t& out);
bool GetStatFloat(const String& name, float& out);
bool ResetAllStats(bool achievementsToo);
// The key is cut to 63 characters, the value to 255.
bool SetRichPresence(const String& key, const String& value);
void ActivateOverlay(const String& page);

// What tests look at.
bool IsInitialized();
bool IsReady();
bool IsStorePending();
// The known achievement's achieved flag.
bool IsAchieved(const char* apiName);
// Forgets the attempt so a test can start again (after Shutdown).
void ForgetAttemptForTests();

} // namespace SteamAchieve

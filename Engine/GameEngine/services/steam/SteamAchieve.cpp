/*
 * Keeps one process-wide State that Create opens, Update drives each frame and Shutdown closes.
 * The first Update after Create loads and initialises the Steam library and builds the
 * SteamAchievement object, whose callbacks feed it results while RunCallbacks runs. Statistic,
 * achievement and rich presence calls pass through Usable(), so they answer false until a matching
 * statistics callback has arrived. SetAchievement only marks a store as pending; the next Update
 * sends it.
 */
#include "services/steam/SteamAchieve.h"

#include <cstring>
#include <memory>

#include "core/console/ConsoleBase.h"
#include "filesys/FileSysBase.h"
#include "Platform/steam/SteamApi.h"
#include "Platform/steam/SteamCallback.h"

namespace SteamAchieve {

namespace {

struct Achievement {
    int32_t mId;
    const char* mpApiName;
    char mDisplayName[128];
    char mDescription[256];
    bool mbAchieved;
    int32_t mIcon;
};

// Declared ahead because CCallback's Function type names a member of this class before its
// definition.
class SteamAchievement;

// A callback object bound to one member function of the achievements object.
template <class T>
class CCallback : public SteamCallbackBase {
public:
    using Function = void (SteamAchievement::*)(T*);
    CCallback(SteamAchievement* target, Function function) : mpTarget(target), mpFunction(function) {}
    ~CCallback() override
    {
        // An object that was never registered skips the call, so the library is not asked to
        // forget something it does not know.
        if (mFlags & eRegistered)
            SteamApi::Get().UnregisterCallback(this);
    }
    void Run(void* param) override { (mpTarget->*mpFunction)(static_cast<T*>(param)); }
    // The longer form drops its two extra arguments, so both forms reach the same handler.
    void Run(void* param, bool, uint64_t) override { Run(param); }
    int GetCallbackSizeBytes() override { return int(sizeof(T)); }

private:
    SteamAchievement* mpTarget;
    Function mpFunction;
};

class SteamAchievement {
public:
    SteamAchievement()
        : mReceived(this, &SteamAchievement::OnUserStatsReceived), mStored(this, &SteamAchievement::OnUserStatsStored),
          mAchievementStored(this, &SteamAchievement::OnAchievementStored)
    {
        // Registration waits for the constructor body, when the table and flags below already have
        // their initial values, so a handler cannot run on half-built members.
        SteamApi& api = SteamApi::Get();
        api.RegisterCallback(&mReceived, UserStatsReceived_t::kCallbackId);
        api.RegisterCallback(&mStored, UserStatsStored_t::kCallbackId);
        api.RegisterCallback(&mAchievementStored, UserAchievementStored_t::kCallbackId);
        // Keeps the low 24 bits of the app id. The handlers compare this with the callback's whole
        // 64-bit game id, so results for another game, or an id with higher bits set, are ignored.
        mGameId = api.GetAppID() & 0xFFFFFFu;
        mGameIdCompare = mGameId;
        mbHasUser = api.HasUser();
        mbHasUserStats = api.HasUserStats();
        // Without a logged-on user nothing is requested here, and mbReady stays false until a
        // matching callback arrives.
        if (mbHasUser && mbHasUserStats && api.BLoggedOn())
            api.RequestCurrentStats();
    }

    void OnUserStatsReceived(UserStatsReceived_t* param)
    {
        if (param->m_nGameID != mGameIdCompare || param->m_eResult != kResultOK)
            return;
        mbReady = true;
        for (Achievement& entry : mTable)
            SteamApi::Get().GetAchievement(entry.mpApiName, &entry.mbAchieved);
    }
    void OnUserStatsStored(UserStatsStored_t* param)
    {
        // Some statistics broke a constraint and were reverted: read again.
        if (param->m_nGameID == mGameIdCompare && param->m_eResult == kResultInvalidParam) {
            // Builds a successful result by hand so that it passes both checks in
            // OnUserStatsReceived, which then refreshes every flag in mTable.
            UserStatsReceived_t received{param->m_nGameID, kResultOK, {}};
            OnUserStatsReceived(&received);
        }
    }
    void OnAchievementStored(UserAchievementStored_t*) {}

    bool Usable() const { return mbReady && mbHasUserStats; }

    // Destroyed last member first: the callbacks unregister in reverse order.
    CCallback<UserStatsReceived_t> mReceived;
    CCallback<UserStatsStored_t> mStored;
    CCallback<UserAchievementStored_t> mAchievementStored;
    uint64_t mGameId = 0;
    uint64_t mGameIdCompare = 0;
    Achievement mTable[1] = {{0, "ACH_WIN_ONE_GAME", "Winner", "", false, 0}};
    // Set by the first accepted OnUserStatsReceived and not cleared afterwards; a later failed
    // result leaves it true.
    bool mbReady = false;
    bool mbHasUser = false;
    bool mbHasUserStats = false;
    bool mbStorePending = false;
};

struct State {
    // Only whether this is null matters: non-null means between Create and Shutdown. The character
    // itself is not read.
    std::unique_ptr<char> mpMarker;
    bool mbLoaded = false;
    bool mbInitialized = false;
    // Outlives Shutdown on purpose of the one-attempt rule: a later Create reopens the state, but
    // Update then skips loading.
    bool mbTried = false;
    std::unique_ptr<SteamAchievement> mpAchievements;
};

State& GetState()
{
    // Built on the first call, so it does not depend on the order in which other globals are
    // initialised.
    static State sState;
    return sState;
}

// The common gate of the operations below: null when there is no achievements object, or when its
// statistics have not arrived.
SteamAchievement* Usable()
{
    SteamAchievement* achievements = GetState().mpAchievements.get();
    return achievements && achievements->Usable() ? achievements : nullptr;
}

} // namespace

void Create()
{
    State& state = GetState();
    if (!state.mpMarker) {
        state.mpMarker.reset(new char(0));
        state.mbInitialized = false;
        state.mbLoaded = false;
    }
}

void Update()
{
    State& state = GetState();
    if (!state.mpMarker)
        return;
    SteamApi& api = SteamApi::Get();
    if (!state.mbTried) {
        // Set before loading, so a failed attempt is not repeated, nor its message printed, on
        // every frame.
        state.mbTried = true;
        state.mbLoaded = api.Load();
        // Loading a library may move the current directory.
        if (FileSysBase::GetRoot())
            FileSysBase::GetRoot()->SetCurrentLocation(1);
        if (state.mbLoaded && api.Init()) {
            state.mbInitialized = true;
            state.mpAchievements = std::make_unique<SteamAchievement>();
        } else {
            ConsolePrintf(0, nullptr, "Steam not running. \n");
            // Reached with mbLoaded true when the library loaded but Init failed; it is released
            // here because Shutdown unloads only after a successful Init.
            if (state.mbLoaded)
                api.Unload();
            state.mbLoaded = false;
        }
    }
    if (state.mbInitialized) {
        api.RunCallbacks();
        SteamAchievement* achievements = state.mpAchievements.get();
        // The flag clears only when StoreStats accepts the request; a refusal leaves it set and
        // the next frame tries again. Two SetAchievement calls between updates cost one store.
        if (achievements && achievements->mbStorePending)
            achievements->mbStorePending = !api.StoreStats();
    }
}

void Shutdown()
{
    State& state = GetState();
    if (!state.mpMarker)
        return;
    // Must go before the library does: destroying the object unregisters its callbacks, which
    // still calls into SteamApi.
    state.mpAchievements.reset();
    if (state.mbInitialized) {
        state.mbInitialized = false;
        SteamApi::Get().Shutdown();
        SteamApi::Get().Unload();
        state.mbLoaded = false;
    }
    state.mpMarker.reset();
}

bool SetAchievement(const String& name)
{
    SteamAchievement* achievements = Usable();
    if (!achievements)
        return false;
    SteamApi::Get().SetAchievement(name.c_str());
    achievements->mbStorePending = true;
    return true;
}

bool SetStatInt(const String& name, int32_t value)
{
    return Usable() && SteamApi::Get().SetStat(name.c_str(), value);
}

bool SetStatFloat(const String& name, float value)
{
    return Usable() && SteamApi::Get().SetStat(name.c_str(), value);
}

bool GetStatInt(const String& name, int32_t& out)
{
    return Usable() && SteamApi::Get().GetStat(name.c_str(), &out);
}

bool GetStatFloat(const String& name, float& out)
{
    return Usable() && SteamApi::Get().GetStat(name.c_str(), &out);
}

bool ResetAllStats(bool achievementsToo)
{
    return Usable() && SteamApi::Get().ResetAllStats(achievementsToo);
}

bool SetRichPresence(const String& key, const String& value)
{
    if (!Usable())
        return false;
    char keyBuffer[64];
    char valueBuffer[256];
    // strncpy writes no terminator when the source fills the count, so the last byte is set by
    // hand. An 80-character key keeps its first 63.
    std::strncpy(keyBuffer, key.c_str(), sizeof keyBuffer - 1);
    keyBuffer[sizeof keyBuffer - 1] = '\0';
    std::strncpy(valueBuffer, value.c_str(), sizeof valueBuffer - 1);
    valueBuffer[sizeof valueBuffer - 1] = '\0';
    return SteamApi::Get().SetRichPresence(keyBuffer, valueBuffer);
}

void ActivateOverlay(const String& page)
{
    // Needs only an initialised library, not received statistics, so it works earlier than the
    // operations gated by Usable().
    if (GetState().mbInitialized)
        SteamApi::Get().ActivateGameOverlay(page.c_str());
}

bool IsInitialized()
{
    return GetState().mbInitialized;
}

bool IsReady()
{
    return Usable() != nullptr;
}

bool IsStorePending()
{
    const SteamAchievement* achievements = GetState().mpAchievements.get();
    return achievements && achievements->mbStorePending;
}

bool IsAchieved(const char* apiName)
{
    const SteamAchievement* achievements = GetState().mpAchievements.get();
    if (!achievements)
        return false;
    // Reads the copy made when statistics last arrived; SetAchievement does not change it. A name
    // absent from the table gives false.
    for (const Achievement& entry : achievements->mTable)
        if (std::strcmp(entry.mpApiName, apiName) == 0)
            return entry.mbAchieved;
    return false;
}

void ForgetAttemptForTests()
{
    // Clears only the attempt. After Shutdown the marker is gone too, so Create must run again
    // before Update does anything.
    GetState().mbTried = false;
}

} // namespace SteamAchieve

/*
 * Plays the store from public members: a test sets the switches and maps before a call and reads
 * mCalls, mRichPresence or mUnregisteredIds after it. QueueStatsCallback only stores a parameter
 * block; nothing reaches an object until RunCallbacks, which matches the block's id against the
 * ids that RegisterCallback wrote into the objects. Stat reads and rich presence leave no entry in
 * mCalls.
 */
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Platform/steam/SteamApi.h"
#include "Platform/steam/SteamCallback.h"

// A scripted store API for tests: it loads and initializes when told to,
// keeps achievements and statistics in maps, fails stat stores on demand,
// records the calls made of it and delivers queued callbacks to the objects
// registered for their ids inside RunCallbacks, as the real one does.
class FakeSteamApi : public SteamApi {
public:
    bool Load() override
    {
        Record("Load");
        return mbLoads;
    }
    void Unload() override { Record("Unload"); }
    bool Init() override
    {
        Record("Init");
        return mbInits;
    }
    void Shutdown() override { Record("Shutdown"); }

    void RunCallbacks() override
    {
        Record("RunCallbacks");
        std::vector<Queued> queued;
        // The queue is emptied before delivery, so a block queued from inside Run waits for the
        // next RunCallbacks and cannot disturb this loop.
        queued.swap(mQueued);
        // Registered returns a fresh copy for each block, so Run may register or unregister
        // objects without breaking the inner loop.
        for (Queued& q : queued)
            for (SteamCallbackBase* callback : Registered(q.mId))
                callback->Run(q.mParam.data());
    }
    void RegisterCallback(SteamCallbackBase* callback, int32_t id) override
    {
        callback->mFlags |= SteamCallbackBase::eRegistered;
        callback->mId = id;
        mRegistered.push_back(callback);
    }
    void UnregisterCallback(SteamCallbackBase* callback) override
    {
        // Clears this one bit; the id stays on the object, as the next line still needs it.
        callback->mFlags &= uint8_t(~SteamCallbackBase::eRegistered);
        mUnregisteredIds.push_back(callback->mId);
        // Removes the first match only: an object registered twice stays registered once. The
        // break matters because erase invalidates the iterator.
        for (auto it = mRegistered.begin(); it != mRegistered.end(); ++it)
            if (*it == callback) {
                mRegistered.erase(it);
                break;
            }
    }

    uint32_t GetAppID() override { return mAppId; }
    bool HasUser() override { return true; }
    bool BLoggedOn() override { return mbLoggedOn; }
    bool HasUserStats() override { return true; }

    bool RequestCurrentStats() override
    {
        Record("RequestCurrentStats");
        return true;
    }
    bool GetAchievement(const char* name, bool* achieved) override
    {
        Record(std::string("GetAchievement ") + name);
        const auto it = mAchievements.find(name);
        // An unknown name fails and leaves *achieved untouched.
        if (it == mAchievements.end())
            return false;
        *achieved = it->second;
        return true;
    }
    bool SetAchievement(const char* name) override
    {
        Record(std::string("SetAchievement ") + name);
        mAchievements[name] = true;
        return true;
    }
    bool SetStat(const char* name, int32_t value) override
    {
        Record(std::string("SetStat ") + name);
        mIntStats[name] = value;
        return true;
    }
    bool SetStat(const char* name, float value) override
    {
        Record(std::string("SetStat ") + name);
        mFloatStats[name] = value;
        return true;
    }
    bool GetStat(const char* name, int32_t* value) override
    {
        const auto it = mIntStats.find(name);
        // The comma expression assigns and then yields true, so a stored 0 still counts as found.
        return it != mIntStats.end() && (*value = it->second, true);
    }
    bool GetStat(const char* name, float* value) override
    {
        const auto it = mFloatStats.find(name);
        return it != mFloatStats.end() && (*value = it->second, true);
    }
    bool ResetAllStats(bool achievementsToo) override
    {
        Record(achievementsToo ? "ResetAllStats 1" : "ResetAllStats 0");
        return true;
    }
    bool StoreStats() override
    {
        Record("StoreStats");
        // Counts down per call: with 2, two stores fail and the third succeeds. Failed calls are
        // recorded too.
        if (mStoreFailures > 0) {
            --mStoreFailures;
            return false;
        }
        return true;
    }
    bool SetRichPresence(const char* key, const char* value) override
    {
        // Appended, not replaced, so a key set twice keeps both values in call order.
        mRichPresence.emplace_back(key, value);
        return true;
    }

    // A callback for RunCallbacks to deliver: its id, the 64-bit game id and
    // the 32-bit result, in a block of `size` bytes.
    void QueueStatsCallback(int32_t id, uint64_t gameId, int32_t result, size_t size)
    {
        // The size must be at least 12: the game id fills bytes 0 to 7, the result 8 to 11, and
        // the rest stays zero.
        Queued q{id, std::vector<unsigned char>(size, 0)};
        std::memcpy(q.mParam.data(), &gameId, sizeof gameId);
        std::memcpy(q.mParam.data() + 8, &result, sizeof result);
        mQueued.push_back(q);
    }

    std::vector<SteamCallbackBase*> Registered(int32_t id) const
    {
        std::vector<SteamCallbackBase*> out;
        for (SteamCallbackBase* callback : mRegistered)
            if (callback->mId == id)
                out.push_back(callback);
        return out;
    }

    bool mbLoads = true;
    bool mbInits = true;
    bool mbLoggedOn = true;
    uint32_t mAppId = 0x123456;
    int mStoreFailures = 0;
    std::map<std::string, bool> mAchievements;
    std::map<std::string, int32_t> mIntStats;
    std::map<std::string, float> mFloatStats;
    std::vector<std::pair<std::string, std::string>> mRichPresence;
    std::vector<std::string> mCalls;
    // Not owned; an object must be unregistered before it is destroyed, or RunCallbacks would
    // follow a dead pointer.
    std::vector<SteamCallbackBase*> mRegistered;
    std::vector<int32_t> mUnregisteredIds;

private:
    struct Queued {
        int32_t mId;
        std::vector<unsigned char> mParam;
    };
    int Record(const std::string& call)
    {
        mCalls.push_back(call);
        return 0;
    }
    std::vector<Queued> mQueued;
};

#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dlg/localization/LanguageDB.h"
#include "media/sound/SoundResources.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationId.h"

class PlaybackController;

namespace localization_test {

// A resource type of the voice files' extension, so that "<id>.wav" names
// make cache records without the media library.
struct FakeVoiceSound {
    static const char* GetMetaTypeName() { return "FakeVoiceSound"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        description->mExtension = "wav";
        description->mLifecycle = &MetaLifecycle<FakeVoiceSound>::kTable;
        return description;
    }
};

// How many voices played since the count was last set: once installed, the
// PlayOnAgent of the fake sound type counts instead of playing. One
// operation for every test, so that installing it again changes nothing.
inline int& VoicesPlayed()
{
    static int count = 0;
    return count;
}
inline void CountVoicesPlayed()
{
    static MetaOperationDescription sPlay;
    GetMetaClassDescription<FakeVoiceSound>()->InstallSpecializedOperation(
        &sPlay, eMetaOpPlayOnAgent, [](void*, MetaClassDescription*, MetaMemberDescription*, void*) -> MetaOpResult {
            ++VoicesPlayed();
            return eMetaOp_Succeed;
        });
}

// The sound system as far as voice lengths go: the named sounds exist with
// their lengths, nothing else does.
class FakeVoices : public SoundResources {
public:
    MetaClassDescription* GetSoundDataDescription() override { return GetMetaClassDescription<FakeVoiceSound>(); }
    float GetSoundLength(const HandleBase& sound) override
    {
        ++mAsked;
        auto it = mLengths.find(std::string(sound.GetObjectName().c_str()));
        return it == mLengths.end() ? -1.0f : it->second;
    }
    // A known sound "plays": the name and the controller are recorded.
    bool AttachSoundToController(const HandleBase& sound, PlaybackController& controller) override
    {
        const std::string name(sound.GetObjectName().c_str());
        if (mLengths.find(name) == mLengths.end())
            return false;
        mAttached.emplace_back(name, &controller);
        return true;
    }

    std::map<std::string, float> mLengths;
    int mAsked = 0;
    std::vector<std::pair<std::string, PlaybackController*>> mAttached;
};

// A line with one variant per (tag, prefix, text).
inline LanguageRes& AddLine(LanguageDB& db, uint32_t id, const char* text = "Hello.", uint32_t tag = 1)
{
    LanguageRes& line = db.mLanguageResources[ULong32(id)];
    line.mID = id;
    LanguageResLocal* local = line.mLocalData.AddDefault(4);
    local->mPrefix = "Keeper";
    local->mText = text;
    local->mLocalInfo = tag;
    return line;
}

} // namespace localization_test

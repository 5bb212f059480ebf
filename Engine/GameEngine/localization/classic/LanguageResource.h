#pragma once

#include <cstdint>
#include <memory>

#include "animation/resource/Animation.h"
#include "core/text/String.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"
#include "resource/Handle.h"
#include "resource/HandleBase.h"
#include "resource/Ptr.h"

class HandleObjectInfo;
class MetaStream;
class PlaybackController;

// One line of the classic dialogs: an id, a speaker prefix, the text, an
// optional lip-sync animation and voice, sharing switches and flags. Lines
// belong to their language database; a "langres" cache record only points
// at one. Main thread only.
class LanguageResource {
public:
    static constexpr const char* kExtension = "langres";
    enum : uint32_t {
        eSynthesized = 0x1,
        eLipsyncIgnoreText = 0x2,
        eHideSubtitles = 0x4,
        eIsVoiced = 0x8,
        eIsSilent = 0x10,
    };

    LanguageResource() = default;
    // A copy has no lip-sync animation and no cache record.
    LanguageResource(const LanguageResource& other);
    LanguageResource& operator=(const LanguageResource& other);
    ~LanguageResource();

    int32_t GetID() const { return mId; }
    String GetName() const { return mName; }
    String GetPrefix() const { return mPrefix; }
    String GetText() const { return mText; }
    Handle<Animation> GetAnimation() const { return mhAnimation; }
    HandleBase GetVoiceData() const { return mhVoiceData; }
    bool IsShared() const { return mShared; }
    bool IsSharingAllowed() const { return mAllowSharing; }
    uint32_t GetModifiedFlags() const { return mModifiedFlags; }

    // The id and "<id>.langres".
    void SetID(int32_t id);
    // Line ends become "\n"; blanks and line ends at either end go.
    void SetText(const String& text);
    void SetAnimation(const Handle<Animation>& animation);
    void SetVoiceData(const HandleBase& voice);
    void SetShared(bool shared);

    // The explicit voice, else "<id>.wav" when that sound can be had, else
    // the empty handle.
    HandleBase GetVoiceSound() const;
    // 0 when no sound can be had.
    float GetVoiceLength() const;
    // Empty with mbNoAnim; else the explicit animation, else "<id>.anm".
    Handle<Animation> GetAnimationHandle() const;
    float GetTextLength() const;
    // A silent line's "linelength" (found once), else the voice's length,
    // else the text's.
    float GetLength();

    // The line's animation on its speaker's agent (the prefix through the
    // actor map and the dialog manager's remap), on the controller; false
    // when the agent, its animation manager or the animation is missing.
    bool PlayOnSpeaker(const Ptr<PlaybackController>& controller) const;

    // The "langres" record that points at this line: marked non-purgeable;
    // null forgets it.
    void SetHandleObjectInfo(HandleObjectInfo* record);
    // The record goes back to unloaded and purgeable and lets go of the line.
    void DetachFromHandleObjectInfo();

    // The stored form; a read checks each count and word against the bytes
    // left and fails the stream without a line of its own.
    bool Serialize(MetaStream& stream);

    static const char* GetMetaTypeName() { return "LanguageResource"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int32_t mId = 0;
    String mPrefix;
    String mText;
    Handle<Animation> mhAnimation;
    HandleBase mhVoiceData;
    bool mShared = false;
    bool mAllowSharing = true;
    bool mbNoAnim = false;
    Flags mFlags;
    // Owned; never stored and never set here.
    std::unique_ptr<Animation> mpLipsyncAnimation;

private:
    void MarkModified();

    String mName;
    uint32_t mModifiedFlags = 0;
    float mLengthOverride = -1.0f;
    bool mbLengthComputed = false;
    HandleObjectInfo* mpHandleObjectInfo = nullptr;
};

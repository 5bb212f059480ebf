#pragma once

#include <cstdint>

#include "animation/resource/Animation.h"
#include "containers/DCArray.h"
#include "core/text/String.h"
#include "dlg/localization/LanguageResLocal.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"
#include "resource/Handle.h"
#include "resource/HandleBase.h"

class HandleObjectInfo;
class MetaStream;

// One line of the node-graph dialogs: a numbered line with a text variant
// per localization, an optional alias, voice sound and lip-sync animation,
// a length override and flags. Lines belong to their language database; a
// "lang" cache record only points at one (the cache never frees a line).
// Main thread only.
class LanguageRes {
public:
    static constexpr const char* kExtension = "lang";
    enum : uint32_t {
        eSynthesized = 0x1,
        eLipsyncIgnoreText = 0x2,
        eHideSubtitles = 0x4,
        eIsVoiced = 0x8,
        eIsSilent = 0x10,
        eNoAnim = 0x20,
        // The stored flags say the pre-resolved variant is the only one.
        eResolved = 0x40,
    };

    LanguageRes() = default;
    // A copy has no cache record.
    LanguageRes(const LanguageRes& other);
    LanguageRes& operator=(const LanguageRes& other);
    ~LanguageRes();

    // Every field back to its default (variant storage kept), and the cache
    // record let go of.
    void Clear();

    // "<decimal id>.lang".
    String GetResourceName() const;
    // The best variant for the tag: the pre-resolved one while eResolved is
    // set; else the highest score, the earlier on a tie, the first when all
    // score 0; null without variants.
    const LanguageResLocal* FindLocalData(const LocalizeInfo& info) const;
    const String& GetPrefix(const LocalizeInfo& info) const;
    // An empty text of the chosen variant is reported on every call.
    const String& GetText(const LocalizeInfo& info) const;

    // Seconds: the text's letters at the timed-text rate, at least the
    // minimum.
    float GetTextLength(const LocalizeInfo& info) const;
    // A silent line without override takes "linelength" of the first
    // silent direction of its text, when positive; kept from then on.
    void UpdateLengthOverride(const LocalizeInfo& info);
    // The override, else the voice's length, else the text's.
    float GetLength(const LocalizeInfo& info);

    // The id that names derived voice and animation files: the alias when
    // set and not the line itself.
    uint32_t GetNameID() const;
    // The explicit voice, else "<id>.wav"; with load, that one only when its
    // sound can be had (else the explicit, empty, handle).
    HandleBase GetVoiceHandle(bool load) const;
    // 0 when no sound can be had.
    float GetVoiceLength() const;
    // Empty with eNoAnim; else the explicit animation, else "<id>.anm"
    // (not loaded).
    Handle<Animation> GetAnimationHandle() const;

    // The "lang" record that points at this line: marked non-purgeable.
    void SetHandleObjectInfo(HandleObjectInfo* record);
    HandleObjectInfo* GetHandleObjectInfo() const { return mpHandleObjectInfo; }

    // The stored form, member by member. A read checks every count against
    // the bytes left and fails the stream (false) without a line of its own.
    bool Serialize(MetaStream& stream);

    bool operator==(const LanguageRes& other) const;

    static MetaOpResult MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription* pClassDescription,
                                                          MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "LanguageRes"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    uint32_t mID = 0;
    uint32_t mIDAlias = 0;
    Flags mFlags;
    Handle<Animation> mhAnimation;
    HandleBase mhVoiceData;
    DCArray<LanguageResLocal> mLocalData;
    LanguageResLocal mResolvedLocalData;
    float mLengthOverride = 0.0f;

private:
    void DetachFromHandleObjectInfo();

    HandleObjectInfo* mpHandleObjectInfo = nullptr;
};

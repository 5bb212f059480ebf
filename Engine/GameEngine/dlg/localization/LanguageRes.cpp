/*
 * Answers what a line says, how long it lasts and which voice and animation go with it. Text comes
 * from the local variant that best fits the asked localization, or from the resolved one when the
 * line is flagged so. Length is taken from an override, then a voice, then an estimate from the
 * text; voice and animation fall back to files named by number. The line lives in its database
 * while a handle record may point at it, so destroying or clearing it must detach that record.
 */
#include "dlg/localization/LanguageRes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "acting/directions/ActingCommand.h"
#include "core/console/ConsoleBase.h"
#include "dlg/localization/DatabaseLineLifecycle.h"
#include "dlg/localization/LanguageResOperations.h"
#include "dlg/localization/LanguageStoredForm.h"
#include "dlg/text/DlgBracketedText.h"
#include "media/sound/SoundResources.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaStream.h"
#include "resource/HandleObjectInfo.h"
#include "resource/MissingResources.h"
#include "shell/GameEngine.h"

namespace {

// Sixteen characters are enough for the ten digits of the largest id. to_chars writes no
// terminator, so the length is passed along: 42 with "wav" gives "42.wav".
String DecimalName(uint32_t id, const char* extension)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof(digits), id).ptr;
    String name(digits, size_t(end - digits));
    name += ".";
    name += extension;
    return name;
}

} // namespace

// mpHandleObjectInfo is not copied: the record points at the original, and a copy holding it would
// reset its load state when destroyed.
LanguageRes::LanguageRes(const LanguageRes& other)
    : mID(other.mID), mIDAlias(other.mIDAlias), mFlags(other.mFlags), mhAnimation(other.mhAnimation),
      mhVoiceData(other.mhVoiceData), mLocalData(other.mLocalData), mResolvedLocalData(other.mResolvedLocalData),
      mLengthOverride(other.mLengthOverride)
{
}

// The target keeps its own handle record, which goes on pointing at this line with its new
// contents.
LanguageRes& LanguageRes::operator=(const LanguageRes& other)
{
    if (this == &other)
        return *this;
    mID = other.mID;
    mIDAlias = other.mIDAlias;
    mFlags = other.mFlags;
    mhAnimation = other.mhAnimation;
    mhVoiceData = other.mhVoiceData;
    mLocalData = other.mLocalData;
    mResolvedLocalData = other.mResolvedLocalData;
    mLengthOverride = other.mLengthOverride;
    return *this;
}

LanguageRes::~LanguageRes()
{
    DetachFromHandleObjectInfo();
}

bool LanguageRes::operator==(const LanguageRes& other) const
{
    // Handles are compared by object name, and the handle record takes no part.
    if (mID != other.mID || mIDAlias != other.mIDAlias || mFlags.mFlags != other.mFlags.mFlags ||
        mhAnimation.GetObjectName() != other.mhAnimation.GetObjectName() ||
        mhVoiceData.GetObjectName() != other.mhVoiceData.GetObjectName() ||
        !(mResolvedLocalData == other.mResolvedLocalData) || mLengthOverride != other.mLengthOverride ||
        mLocalData.GetSize() != other.mLocalData.GetSize())
        return false;
    for (int i = 0; i < mLocalData.GetSize(); ++i)
        if (!(mLocalData[i] == other.mLocalData[i]))
            return false;
    return true;
}

void LanguageRes::Clear()
{
    mID = 0;
    mIDAlias = 0;
    mFlags.mFlags = 0;
    mLengthOverride = 0.0f;
    mResolvedLocalData.mPrefix.clear();
    mResolvedLocalData.mText.clear();
    mResolvedLocalData.mLocalInfo = 0u;
    mhAnimation.Clear();
    mhVoiceData.Clear();
    mLocalData.Clear();
    DetachFromHandleObjectInfo();
}

// Undoes SetHandleObjectInfo: the record may be purged again and its load state is reset. With the
// pointer cleared, a second call does nothing, so Clear followed by the destructor is fine.
void LanguageRes::DetachFromHandleObjectInfo()
{
    HandleObjectInfo* record = mpHandleObjectInfo;
    if (!record)
        return;
    mpHandleObjectInfo = nullptr;
    record->SetNonPurgeable(false);
    record->ResetLoadState();
    // Only a record that still points here: another line may hold it now.
    if (record->mpObject == this)
        record->SetObject(nullptr);
}

// The record is kept from purging while the line holds it. Null only drops the pointer and leaves
// the old record untouched; DetachFromHandleObjectInfo is the call that releases it.
void LanguageRes::SetHandleObjectInfo(HandleObjectInfo* record)
{
    mpHandleObjectInfo = record;
    if (record)
        record->SetNonPurgeable(true);
}

String LanguageRes::GetResourceName() const
{
    return DecimalName(mID, kExtension);
}

const LanguageResLocal* LanguageRes::FindLocalData(const LocalizeInfo& info) const
{
    if (mFlags.Test(eResolved))
        return &mResolvedLocalData;
    const LanguageResLocal* best = nullptr;
    int bestScore = -1;
    for (const LanguageResLocal& local : mLocalData) {
        const int score = local.mLocalInfo.Score(info);
        // Equal scores keep the earlier variant: scores 2, 5, 5 pick the second. The test on best
        // takes the first variant whatever its score, so null comes back only when there are no
        // variants.
        if (score > bestScore || !best) {
            best = &local;
            bestScore = score;
        }
    }
    return best;
}

const String& LanguageRes::GetPrefix(const LocalizeInfo& info) const
{
    const LanguageResLocal* local = FindLocalData(info);
    return local ? local->mPrefix : String::Empty();
}

const String& LanguageRes::GetText(const LocalizeInfo& info) const
{
    const LanguageResLocal* local = FindLocalData(info);
    if (!local)
        return String::Empty();
    if (local->mText.empty())
        ConsolePrintf(0, nullptr, "Missing text for localization %u\n", mID);
    return local->mText;
}

// The count covers the whole stored text, bracketed directions included. At 0.05 seconds a letter
// and a minimum of 1, ten letters give 1 second and forty give 2. Without a variant the minimum is
// returned.
float LanguageRes::GetTextLength(const LocalizeInfo& info) const
{
    const LanguageResLocal* local = FindLocalData(info);
    const size_t letters = local ? local->mText.size() : 0;
    return std::max(GameEngine::GetTimedTextSecondsPerLetter() * float(letters), GameEngine::GetTimedTextMinSeconds());
}

// Works only on silent lines that have no override yet. Once set, the value stays, even if a later
// call asks for another localization, until Clear or an assignment replaces it.
void LanguageRes::UpdateLengthOverride(const LocalizeInfo& info)
{
    const LanguageResLocal* local = FindLocalData(info);
    if (!local || !mFlags.Test(eIsSilent) || std::fabs(mLengthOverride) > 1e-6f)
        return;
    DCArray<String> directions;
    DCArray<TRange<int>> ranges;
    ExtractBracketedTextForwarder(local->mText, directions, '{', '}', ranges);
    for (const String& direction : directions) {
        String trimmed = direction;
        trimmed.Trim();
        const ActingCommand command(trimmed, local->mPrefix);
        if (!command.mbAccepted || command.mKind != ActingCommand::eSilent)
            continue;
        float length = 0.0f;
        // NaN fails the comparison: only a real positive length is taken.
        if (command.GetFloatParam("linelength", length) && length > 0.0f && std::isfinite(length))
            mLengthOverride = length;
        // The first accepted silent direction settles it, even when its length was missing or
        // refused; later ones are not read.
        return;
    }
}

// May store an override in the line, hence not const. A negative override counts as none here.
// Once a voice has a handle record its length is returned even when that is 0, and the text
// estimate is not tried.
float LanguageRes::GetLength(const LocalizeInfo& info)
{
    UpdateLengthOverride(info);
    if (mLengthOverride > 0.0f)
        return mLengthOverride;
    if (GetVoiceHandle(true).GetHandleObjectInfo())
        return GetVoiceLength();
    return GetTextLength(info);
}

// An aliased line shares its target's files: id 12 with alias 7 uses "7.wav" and "7.anm".
// GetResourceName keeps to the line's own id.
uint32_t LanguageRes::GetNameID() const
{
    return mIDAlias != 0 && mIDAlias != mID ? mIDAlias : mID;
}

namespace {

// Lines whose voice by number ("ID.wav") was found missing: a subtitle asks
// its length every frame.
MissingResources& MissingVoices()
{
    // Allocated once and never deleted, so it stays usable while other statics are being
    // destroyed.
    static MissingResources* const sMissing = new MissingResources;
    return *sMissing;
}

} // namespace

// A voice named in the line wins and is returned unchecked. Otherwise the name is made from the
// number: without load that handle is returned untested, with load only if its sound has a length
// of 0 or more. Failing that, the line's own nameless handle comes back, which callers take as no
// voice.
HandleBase LanguageRes::GetVoiceHandle(bool load) const
{
    if (!mhVoiceData.GetObjectName().empty())
        return mhVoiceData;
    // A voice remembered as missing is not asked for again. Lines that share a name id share this
    // answer.
    if (load && MissingVoices().Knows(GetNameID()))
        return mhVoiceData;
    HandleBase derived;
    derived.SetObject(DecimalName(GetNameID(), "wav"), SoundResources::Get().GetSoundDataDescription());
    if (!load)
        return derived;
    if (derived.GetHandleObjectInfo() && SoundResources::Get().GetSoundLength(derived) >= 0.0f)
        return derived;
    // Only a voice that is not there: one that loaded is asked again.
    if (derived.HasLoadFailed())
        MissingVoices().Remember(GetNameID());
    return mhVoiceData;
}

float LanguageRes::GetVoiceLength() const
{
    const HandleBase voice = GetVoiceHandle(true);
    if (!voice.GetHandleObjectInfo())
        return 0.0f;
    const float length = SoundResources::Get().GetSoundLength(voice);
    // A negative length becomes 0, so callers can add the result to a time.
    return length > 0.0f ? length : 0.0f;
}

// Unlike the voice, the numbered animation is not checked for being there: the handle is returned
// as named. The flag wins even over an animation named in the line.
Handle<Animation> LanguageRes::GetAnimationHandle() const
{
    if (mFlags.Test(eNoAnim))
        return Handle<Animation>();
    if (!mhAnimation.GetObjectName().empty())
        return mhAnimation;
    String name = DecimalName(GetNameID(), "anm");
    return Handle<Animation>(name);
}

bool LanguageRes::Serialize(MetaStream& stream)
{
    return language_stored_form::SerializeLine(stream, *this);
}

MetaOpResult LanguageRes::MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                            void* pUserData)
{
    auto* line = static_cast<LanguageRes*>(pObj);
    if (!line)
        return eMetaOp_Fail;
    line->SetHandleObjectInfo(static_cast<HandleObjectInfo*>(pUserData));
    return eMetaOp_Succeed;
}

MetaOpResult LanguageRes::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData)
{
    auto* line = static_cast<LanguageRes*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!line || !stream)
        return eMetaOp_Fail;
    return line->Serialize(*stream) ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaClassDescription* LanguageRes::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaOperationDescription sOperations[2];
    description->mExtension = kExtension;
    // This lifecycle's New returns null and its Delete only drops the handle record, because the
    // line's memory belongs to the database's map.
    description->mLifecycle = &DatabaseLineLifecycle<LanguageRes>::kTable;
    language_res_operations::Install(description);
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpSetHandleObjectInfo,
                                             &MetaOperation_SetHandleObjectInfo);
    return description;
}

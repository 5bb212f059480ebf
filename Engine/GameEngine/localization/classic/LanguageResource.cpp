/*
 * Holds one classic dialog line and works out what it plays and for how long. Setters pass through
 * MarkModified, so the next GetLength looks at the text afresh. Voice and animation are resolved
 * on demand: an explicit handle wins, else a name is built from the id. Serialize moves the fields
 * in a fixed order through helpers that check the bytes left before each read. DescribeMetaClass
 * publishes the members and routes the engine's meta operations to these methods.
 */
#include "localization/classic/LanguageResource.h"

#include <algorithm>
#include <cmath>

#include "acting/directions/ActingCommand.h"
#include "dlg/localization/DatabaseLineLifecycle.h"
#include "dlg/text/DlgBracketedText.h"
#include "localization/voicelines/VoiceLineChore.h"
#include "media/sound/SoundResources.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaStream.h"
#include "resource/HandleObjectInfo.h"
#include "resource/Ptr.h"
#include "shell/GameEngine.h"

namespace {

String IdName(int32_t id, const char* extension)
{
    return String::Format("%d.%s", int(id), extension);
}

bool Word(MetaStream& stream, void* word)
{
    if (stream.IsReading() && stream.GetBytesLeftInBlock() < 4) {
        stream.SetFailed();
        return false;
    }
    stream.Serialize(word, 4);
    return !stream.HasFailed();
}

// Runs the body inside a size block. A write opens one in any case; a read does so only when the
// stream has member blocks, else the body reads straight from the enclosing block.
template <class Body>
bool Blocked(MetaStream& stream, Body&& body)
{
    const bool blocks = stream.IsWriting() || stream.HasMemberBlocks();
    if (blocks) {
        if (stream.IsReading() && stream.GetBytesLeftInBlock() < 4) {
            stream.SetFailed();
            return false;
        }
        stream.BeginBlock();
        if (stream.HasFailed())
            return false;
    }
    const bool ok = body() && !stream.HasFailed();
    // Runs even when the body failed, so an opened block is closed and the pairing with BeginBlock
    // holds.
    if (blocks)
        stream.EndBlock();
    return ok && !stream.HasFailed();
}

bool Text(MetaStream& stream, String& text)
{
    return Blocked(stream, [&] {
        if (stream.IsReading() && stream.GetBytesLeftInBlock() < 4) {
            stream.SetFailed();
            return false;
        }
        stream.SerializeString(text);
        return !stream.HasFailed();
    });
}

// A handle is stored as its object's name alone. An empty name on a read leaves the handle as it
// was, which in a fresh line is the empty handle.
bool HandleName(MetaStream& stream, HandleBase& handle, MetaClassDescription* type)
{
    String name = stream.IsWriting() ? handle.GetObjectName() : String();
    if (!Text(stream, name))
        return false;
    if (stream.IsReading() && !name.empty())
        handle.SetObject(name, type);
    return true;
}

bool Bool(MetaStream& stream, bool& value)
{
    if (stream.IsReading() && stream.GetBytesLeftInBlock() < 1) {
        stream.SetFailed();
        return false;
    }
    stream.SerializeBool(value);
    return !stream.HasFailed();
}

} // namespace

// mpLipsyncAnimation and mpHandleObjectInfo are left to their null defaults: the first has a
// single owner, and a record points at one object.
LanguageResource::LanguageResource(const LanguageResource& other)
    : mId(other.mId), mPrefix(other.mPrefix), mText(other.mText), mhAnimation(other.mhAnimation),
      mhVoiceData(other.mhVoiceData), mShared(other.mShared), mAllowSharing(other.mAllowSharing),
      mbNoAnim(other.mbNoAnim), mFlags(other.mFlags), mName(other.mName), mModifiedFlags(other.mModifiedFlags),
      mLengthOverride(other.mLengthOverride), mbLengthComputed(other.mbLengthComputed)
{
}

// The target keeps its own lip-sync animation and cache record, since a record points at the
// object and not at its values. mModifiedFlags is taken over with the rest, so assigning does not
// itself mark the line modified.
LanguageResource& LanguageResource::operator=(const LanguageResource& other)
{
    if (this == &other)
        return *this;
    mId = other.mId;
    mPrefix = other.mPrefix;
    mText = other.mText;
    mhAnimation = other.mhAnimation;
    mhVoiceData = other.mhVoiceData;
    mShared = other.mShared;
    mAllowSharing = other.mAllowSharing;
    mbNoAnim = other.mbNoAnim;
    mFlags = other.mFlags;
    mName = other.mName;
    mModifiedFlags = other.mModifiedFlags;
    mLengthOverride = other.mLengthOverride;
    mbLengthComputed = other.mbLengthComputed;
    return *this;
}

// A record still tied to this line would otherwise keep a pointer to freed memory.
LanguageResource::~LanguageResource()
{
    DetachFromHandleObjectInfo();
}

// Bit 0 records the change, and dropping mbLengthComputed makes the next GetLength of a silent
// line search the text again. Writing a public member directly does neither.
void LanguageResource::MarkModified()
{
    mModifiedFlags |= 1;
    mbLengthComputed = false;
}

// SetID(7) gives the name "7.langres"; derived voice and animation names follow by themselves, as
// they are built from mId at each call.
void LanguageResource::SetID(int32_t id)
{
    mId = id;
    mName = IdName(id, kExtension);
    MarkModified();
}

void LanguageResource::SetText(const String& text)
{
    String stored;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            stored += '\n';
            // A "\r\n" pair counts as one line end, so its second half is skipped: "a\r\nb\rc" is
            // stored as "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            stored += text[i];
        }
    }
    stored.Trim();
    mText = stored;
    MarkModified();
}

void LanguageResource::SetAnimation(const Handle<Animation>& animation)
{
    mhAnimation = animation;
    MarkModified();
}

void LanguageResource::SetVoiceData(const HandleBase& voice)
{
    mhVoiceData = voice;
    MarkModified();
}

void LanguageResource::SetShared(bool shared)
{
    mShared = shared;
    MarkModified();
}

// An explicit voice is returned without a check that its sound exists. The derived one is tested
// through GetSoundLength, where a negative length means it cannot be had, while 0 is accepted.
HandleBase LanguageResource::GetVoiceSound() const
{
    if (!mhVoiceData.GetObjectName().empty())
        return mhVoiceData;
    HandleBase derived;
    derived.SetObject(IdName(mId, "wav"), SoundResources::Get().GetSoundDataDescription());
    if (derived.GetHandleObjectInfo() && SoundResources::Get().GetSoundLength(derived) >= 0.0f)
        return derived;
    return mhVoiceData;
}

float LanguageResource::GetVoiceLength() const
{
    const HandleBase voice = GetVoiceSound();
    if (!voice.GetHandleObjectInfo())
        return 0.0f;
    const float length = SoundResources::Get().GetSoundLength(voice);
    return length > 0.0f ? length : 0.0f;
}

Handle<Animation> LanguageResource::GetAnimationHandle() const
{
    if (mbNoAnim)
        return Handle<Animation>();
    if (!mhAnimation.GetObjectName().empty())
        return mhAnimation;
    return Handle<Animation>(IdName(mId, "anm"));
}

// At 0.05 seconds per letter and a minimum of 1 second, ten letters give 0.5 and so 1 second,
// forty give 2. The whole stored text counts, bracketed directions included.
float LanguageResource::GetTextLength() const
{
    return std::max(GameEngine::GetTimedTextSecondsPerLetter() * float(mText.size()),
                    GameEngine::GetTimedTextMinSeconds());
}

float LanguageResource::GetLength()
{
    // Resetting to -1 first drops a length found in an earlier text.
    if (mFlags.Test(eIsSilent) && !mbLengthComputed) {
        mLengthOverride = -1.0f;
        DCArray<String> directions;
        DCArray<TRange<int>> ranges;
        ExtractBracketedTextForwarder(mText, directions, '{', '}', ranges);
        for (const String& direction : directions) {
            String trimmed = direction;
            trimmed.Trim();
            const ActingCommand command(trimmed, mPrefix);
            if (!command.mbAccepted || command.mKind != ActingCommand::eSilent)
                continue;
            float length = 0.0f;
            // A missing, zero, negative or non-finite value leaves -1 in place, so the voice or
            // the text decides the length below.
            if (command.GetFloatParam("linelength", length) && length > 0.0f && std::isfinite(length))
                mLengthOverride = length;
            // The first accepted silent command decides, even when its length was refused; later
            // ones are not read.
            break;
        }
        // Set even when no direction matched, so a silent line without a length is not parsed
        // again on every call.
        mbLengthComputed = true;
    }
    if (mLengthOverride > 0.0f)
        return mLengthOverride;
    // A voice with a record decides here, even at length 0; the text's length serves only lines
    // without one.
    if (GetVoiceSound().GetHandleObjectInfo())
        return GetVoiceLength();
    return GetTextLength();
}

// A null leaves the former record's purge mark as it is; DetachFromHandleObjectInfo is the call
// that undoes it.
void LanguageResource::SetHandleObjectInfo(HandleObjectInfo* record)
{
    mpHandleObjectInfo = record;
    if (record)
        record->SetNonPurgeable(true);
}

void LanguageResource::DetachFromHandleObjectInfo()
{
    HandleObjectInfo* record = mpHandleObjectInfo;
    if (!record)
        return;
    // Cleared first, so a call that comes back here while the record is being reset finds nothing
    // left to do.
    mpHandleObjectInfo = nullptr;
    record->SetNonPurgeable(false);
    record->ResetLoadState();
    // Only a pointer to this very line is taken away; a record that holds another object keeps it.
    if (record->mpObject == this)
        record->SetObject(nullptr);
}

// The order of this chain is the stored layout. The first failure ends it, and members read before
// that keep their new values.
bool LanguageResource::Serialize(MetaStream& stream)
{
    if (!Word(stream, &mId) || !Text(stream, mPrefix) || !Text(stream, mText) ||
        !HandleName(stream, mhAnimation, GetMetaClassDescription<Animation>()) ||
        !HandleName(stream, mhVoiceData, SoundResources::Get().GetSoundDataDescription()) || !Bool(stream, mShared) ||
        !Bool(stream, mAllowSharing) || !Bool(stream, mbNoAnim) || !Word(stream, &mFlags.mFlags))
        return false;
    // The name is not stored, so it is rebuilt from the id. SetID also drops a length computed
    // from the former text, and it sets the modified bit even though the line was only read.
    if (stream.IsReading())
        SetID(mId);
    return true;
}

namespace {

MetaOpResult SetHandleObjectInfoOperation(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj)
        static_cast<LanguageResource*>(pObj)->SetHandleObjectInfo(static_cast<HandleObjectInfo*>(pUserData));
    return eMetaOp_Succeed;
}

MetaOpResult GetLengthOperation(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj && pUserData)
        *static_cast<float*>(pUserData) = static_cast<LanguageResource*>(pObj)->GetLength();
    return eMetaOp_Succeed;
}

MetaOpResult Succeed(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

MetaOpResult SerializeOperation(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* line = static_cast<LanguageResource*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!line || !stream)
        return eMetaOp_Fail;
    return line->Serialize(*stream) ? eMetaOp_Succeed : eMetaOp_Fail;
}

// Voice sounds belong to the media library, above this one.
MetaClassDescription* VoiceHandleDescription()
{
    return SoundResources::Get().GetSoundDataHandleDescription();
}

void AddMembers(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[10];
    static const MetaMemberRow kRows[10] = {
        {"mId", MetaMemberOffset(&LanguageResource::mId), 0, &::GetMetaClassDescription<int>},
        {"mPrefix", MetaMemberOffset(&LanguageResource::mPrefix), 0, &::GetMetaClassDescription<String>},
        {"mText", MetaMemberOffset(&LanguageResource::mText), 0, &::GetMetaClassDescription<String>},
        {"mhAnimation", MetaMemberOffset(&LanguageResource::mhAnimation), 0,
         &::GetMetaClassDescription<Handle<Animation>>},
        {"mhVoiceData", MetaMemberOffset(&LanguageResource::mhVoiceData), 0, &VoiceHandleDescription},
        {"mShared", MetaMemberOffset(&LanguageResource::mShared), 0, &::GetMetaClassDescription<bool>},
        {"mAllowSharing", MetaMemberOffset(&LanguageResource::mAllowSharing), 0, &::GetMetaClassDescription<bool>},
        {"mbNoAnim", MetaMemberOffset(&LanguageResource::mbNoAnim), 0, &::GetMetaClassDescription<bool>},
        // A pointer-sized member whose type is never stored.
        {"mpLipsyncAnimation", MetaMemberOffset(&LanguageResource::mpLipsyncAnimation), 0,
         &::GetMetaClassDescription<Ptr<PtrBase>>},
        {"mFlags", MetaMemberOffset(&LanguageResource::mFlags), eMetaMember_FlagSet, &::GetMetaClassDescription<Flags>},
    };
    static_assert(sizeof(LanguageResource::mpLipsyncAnimation) == sizeof(Ptr<PtrBase>));
    description->AddMembers(sMembers, kRows);
    // Prepended: the list reads from the highest bit down.
    static MetaFlagDescription sFlags[5];
    // Index 9 is the mFlags row above; a row inserted before it shifts this index.
    sMembers[9].AddFlagValue(&sFlags[0], "Synthesized", LanguageResource::eSynthesized);
    sMembers[9].AddFlagValue(&sFlags[1], "Lipsync ignore text", LanguageResource::eLipsyncIgnoreText);
    sMembers[9].AddFlagValue(&sFlags[2], "Hide Subtitles", LanguageResource::eHideSubtitles);
    sMembers[9].AddFlagValue(&sFlags[3], "Is Voiced", LanguageResource::eIsVoiced);
    sMembers[9].AddFlagValue(&sFlags[4], "Is Silent", LanguageResource::eIsSilent);
}

} // namespace

// Load and ExistsResource come with the game database (LanguageDatabase.cpp).
void InstallClassicLineLookups(MetaClassDescription* description);

// Each operation has a slot of its own in sOperations, so installing another one here needs a
// larger array.
MetaClassDescription* LanguageResource::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaOperationDescription sOperations[6];
    description->mExtension = kExtension;
    description->mLifecycle = &DatabaseLineLifecycle<LanguageResource>::kTable;
    AddMembers(description);
    description->InstallSpecializedOperation(&sOperations[5], eMetaOpSerialize, &SerializeOperation);
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSetHandleObjectInfo,
                                             &SetHandleObjectInfoOperation);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpGetLength, &GetLengthOperation);
    description->InstallSpecializedOperation(&sOperations[2], eMetaOpSetupChoreResource, &Succeed);
    description->InstallSpecializedOperation(&sOperations[3], eMetaOpScriptLock, &Succeed);
    description->InstallSpecializedOperation(&sOperations[4], eMetaOpScriptUnlock, &Succeed);
    InstallClassicLineLookups(description);
    voice_line_chore::Install(description);
    return description;
}

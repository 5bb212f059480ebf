/*
 * Holds what the dialog elements have in common: a link to the owning resource, an optional
 * visibility rule, optional style guide references, and the reading and writing of the shared part
 * of their records. Parents are not held as pointers; they are looked up in the owner through
 * mParentUID, so most queries give an empty or null answer when there is no owner. The rule and
 * the references live behind pointers, and a flag bit and a bool in the saved members tell a
 * reader whether they follow. Serialize, GetRule and ClearRule keep those markers in step with the
 * pointers, so code that touches mpRule directly must do the same.
 */
#include "dialog/elements/DialogBase.h"

#include "core/console/ConsoleBase.h"
#include "dialog/elements/DialogBranch.h"
#include "dialog/elements/DialogItem.h"
#include "dialog/resource/DialogResource.h"
#include "dlg/ids/DlgDescribe.h"
#include "dlg/rules/Rule.h"
#include "dlg/seams/DlgServicesSeam.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "shell/seams/LocalizationSeam.h"

namespace {

constexpr const char* kChannel = "Dialog System";
// The smallest stored reference: its handle's name and four words.
constexpr int64_t kMinStyleGuideRefBytes = 20;

// Both the operation's result and the stream's own failed state are checked, so a stream that has
// failed counts as a failure even when the operation does not report one.
bool SerializeWith(void* object, MetaClassDescription* type, MetaStream* stream)
{
    return PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &::MetaOperation_Serialize, stream) !=
               eMetaOp_Fail &&
           !stream->HasFailed();
}

// Whether the game language database can be had; a line when not.
bool HasLanguageDatabase(const String& caller)
{
    HandleBase database;
    LocalizationSeam::Get().GetGameLanguageDatabase(database);
    if (database.GetObject())
        return true;
    ConsolePrintf(0, kChannel, "Error in %s, cannot open game language database\n", caller.c_str());
    return false;
}

} // namespace

DialogBase::DialogBase(DialogResource* owner) : mpOwner(owner) {}

// The copy keeps the other's mUID and mParentUID, so a caller that wants a separate element must
// give it a new identity. The owner pointer is shared, while the rule and the reference array are
// duplicated. mbAskingDependentBranch is left out of the list and starts false, even when the
// other is being asked at that moment.
DialogBase::DialogBase(const DialogBase& other)
    : mDialogElemType(other.mDialogElemType), mpRule(other.mpRule ? std::make_unique<Rule>(*other.mpRule) : nullptr),
      mDependentVisBranch(other.mDependentVisBranch),
      mpStyleGuides(other.mpStyleGuides ? std::make_unique<DCArray<StyleGuideRef>>(*other.mpStyleGuides) : nullptr),
      mbHasStyleGuides(other.mbHasStyleGuides), mUID(other.mUID), mParentUID(other.mParentUID),
      mDescriptiveName(other.mDescriptiveName), mFlags(other.mFlags), mTaskID(other.mTaskID),
      mhBackgroundChore(other.mhBackgroundChore), mpOwner(other.mpOwner)
{
}

// Defined here rather than in the header because the header only forward-declares Rule, and
// std::unique_ptr needs the complete type to destroy it.
DialogBase::~DialogBase() = default;

void DialogBase::RefreshStyleGuides(void*, int, bool refresh)
{
    // The update covers the whole resource, so a container passes refresh as false to its children
    // and it runs once rather than once per element.
    if (refresh && mpOwner)
        mpOwner->UpdateAllActorStyleOverrides();
}

bool DialogBase::MoveInParent(bool earlier)
{
    // With a parent the order lives in the parent's lists, so the request goes there by ID. The
    // answer is then the parent's, which for a branch means that the child was found, not that it
    // changed place.
    if (DialogBase* parent = GetParent())
        return parent->MoveChild(GetID(), earlier);
    // Without a parent, a place in the resource's top-level lists.
    if (!mpOwner)
        return false;
    // The casts rely on mDialogElemType matching the real class of this object. Lines, exchanges
    // and branches have no top-level list here and give false.
    switch (mDialogElemType) {
    case eDialog: return mpOwner->MoveDialog(static_cast<DialogDialog*>(this), earlier);
    case eItem: return mpOwner->MoveSoloItem(Ptr<DialogItem>(static_cast<DialogItem*>(this)), earlier);
    case eText: return mpOwner->MoveText(Ptr<DialogText>(static_cast<DialogText*>(this)), earlier);
    default: return false;
    }
}

int DialogBase::GetID()
{
    return mpOwner ? mpOwner->GetID(*this) : 0;
}

void DialogBase::CopyFrom(const DialogBase& other)
{
    // An owner already set is kept, so copying between resources does not move this element to the
    // other one.
    if (!mpOwner)
        mpOwner = other.mpOwner;
    mDialogElemType = other.mDialogElemType;
    // GetRule makes the rule if needed and sets eHasRule, which matters because mFlags itself is
    // not copied. When the other has no rule, the one held here stays.
    if (other.mpRule)
        *GetRule() = *other.mpRule;
    mhBackgroundChore = other.mhBackgroundChore;
    mDependentVisBranch = other.mDependentVisBranch;
}

Rule* DialogBase::GetRule()
{
    // Asking for the rule changes the element: the first call creates one and sets eHasRule. Use
    // HasRule to look without creating. A rule that stays empty is dropped again by the next
    // Serialize.
    if (!mpRule) {
        mpRule = std::make_unique<Rule>();
        mpRule->mFlags.mFlags |= 4;
        mpRule->SetLogicProps(DlgServicesSeam::Get().GameLogicGetLogicProps());
        mFlags.mFlags |= eHasRule;
    }
    return mpRule.get();
}

void DialogBase::ClearRule()
{
    // Pointer and flag go together, since Serialize looks at the flag to decide whether a rule
    // belongs in the record.
    mpRule.reset();
    mFlags.mFlags &= ~uint32_t(eHasRule);
}

String DialogBase::GetResourceName() const
{
    return mpOwner ? mpOwner->GetResourceName() : String();
}

DialogBase* DialogBase::GetParent() const
{
    // A UID of 0 means no parent. The lookup is repeated on each call, so no pointer can outlive a
    // removed parent.
    if (mParentUID == 0 || !mpOwner)
        return nullptr;
    return mpOwner->FindElementByOwnID(mParentUID);
}

Handle<Chore> DialogBase::GetBackgroundChore(bool askParent)
{
    if (mhBackgroundChore.GetObject())
        return mhBackgroundChore;
    if (askParent && mpOwner && mParentUID != 0) {
        // Passing false stops the search after one step: a grandparent's chore is not used.
        if (DialogBase* parent = GetParent())
            return parent->GetBackgroundChore(false);
    }
    return Handle<Chore>();
}

bool DialogBase::IsDependentVisBranchVisible()
{
    // No named branch means no condition, so the answer is true. A name that cannot be resolved,
    // for want of an owner or of the branch, answers false instead.
    if (mDependentVisBranch.empty())
        return true;
    if (!mpOwner)
        return false;
    // The items asked below may have conditions that lead back to this element. The second entry
    // finds the flag set and ends the recursion with false; without it a cycle would recurse
    // without end.
    if (mbAskingDependentBranch) {
        ConsolePrintf(0, kChannel,
                      "DialogBase::IsDependentVisBranchVisible Warning: dialog element \"%s\" depends on its own "
                      "visibility through branch \"%s\"\n",
                      GetName(false).c_str(), mDependentVisBranch.c_str());
        return false;
    }
    const DialogBranch* branch = mpOwner->FindBranchByName(mDependentVisBranch);
    if (!branch)
        return false;
    mbAskingDependentBranch = true;
    bool visible = false;
    // Only the ordinary items count, not the enter or exit items. The loop leaves by break rather
    // than return so that the flag is cleared afterwards; left set, it would make every later call
    // answer false.
    for (int id : branch->mItems) {
        DialogItem* item = mpOwner->GetItem(id);
        if (item && item->IsVisible() && !item->mbFallbackModeOn) {
            visible = true;
            break;
        }
    }
    mbAskingDependentBranch = false;
    return visible;
}

void DialogBase::UpdateActorStyleOverrides(const Map<String, StyleGuideRef>& inherited,
                                           Map<String, StyleGuideRef>& result)
{
    // Own references go in first and the inherited ones only fill gaps, which is what makes the
    // element override its parent. Entries already in result win over both, so callers pass an
    // empty map.
    if (mpStyleGuides) {
        for (StyleGuideRef& reference : *mpStyleGuides) {
            reference.Refresh();
            // The key is the guide's object name without extension and in lower case, so "Sam.ext"
            // and "sam.ext" both give "sam" and count as one actor. Inherited keys are compared as
            // they are and must already have this form.
            String key = reference.mhStyleGuide.GetObjectName();
            key.RemoveExtension();
            key.ToLower();
            if (result.Find(key)) {
                ConsolePrintf(0, kChannel,
                              "DialogBase::UpdateActorStyleOverrides Warning: dialog element \"%s\" has > 1 style "
                              "guide reference for actor \"%s\"\n",
                              GetName(false).c_str(), key.c_str());
                continue;
            }
            result[key] = reference;
        }
    }
    for (const auto& [key, reference] : inherited) {
        if (!result.Find(key))
            result[key] = reference;
    }
}

void DialogBase::NameRule()
{
    if (!mpRule)
        return;
    // An empty rule loses its name; any other is named after its place, so element "Greet" in
    // resource "intro" gives "intro:Greet".
    if (mpRule->IsEmpty())
        mpRule->mName = String();
    else
        mpRule->mName = GetResourceName() + ":" + GetName(true);
}

DCArray<StyleGuideRef>& DialogBase::AddStyleGuides()
{
    // mbHasStyleGuides is not set here; Serialize derives it from the pointer when writing. An
    // array with no entries therefore still counts as present and is saved with a count of 0.
    if (!mpStyleGuides)
        mpStyleGuides = std::make_unique<DCArray<StyleGuideRef>>();
    return *mpStyleGuides;
}

// The language resources themselves come with localization; until then a
// database that exists holds no line.
int DialogBase::SetLanguageResourceText(int, const String&, const String& caller)
{
    if (!HasLanguageDatabase(caller))
        return -1;
    return 0;
}

void DialogBase::GetLanguageResourceText(int, String&, const String& caller)
{
    HasLanguageDatabase(caller);
}

bool DialogBase::Serialize(MetaClassDescription* type, MetaMemberDescription* member, MetaStream* stream)
{
    // Done before the members are written, so that the saved mFlags no longer announces a rule
    // that would be empty.
    if (mpRule && mpRule->IsEmpty())
        ClearRule();
    // mbHasStyleGuides is itself a saved member and has to be right before the member pass below.
    // When reading, the old rule and references go first, so none survive a record that has none.
    if (stream->IsWriting())
        mbHasStyleGuides = mpStyleGuides != nullptr;
    else {
        mpRule.reset();
        mpStyleGuides.reset();
    }
    // This pass carries mFlags and mbHasStyleGuides, so when reading, the tests below see the
    // values from the stream.
    bool ok = ::MetaOperation_Serialize(this, type, member, stream) != eMetaOp_Fail && !stream->HasFailed();
    if (ok && (mFlags.mFlags & eHasRule)) {
        // Reading fills a plain Rule, without the flag and logic properties that GetRule gives a
        // new one. Writing uses GetRule, so a set flag without a rule still produces the rule
        // record that a reader will expect.
        Rule* rule = stream->IsReading() ? (mpRule = std::make_unique<Rule>()).get() : GetRule();
        ok = SerializeWith(rule, ::GetMetaClassDescription<Rule>(), stream);
    }
    if (ok && mbHasStyleGuides) {
        if (stream->IsWriting()) {
            uint32_t count = uint32_t(mpStyleGuides->GetSize());
            stream->Serialize(&count, 4);
            // The call stands before "&& ok" so that each reference is still attempted after one
            // has failed; the other order would skip the rest.
            for (StyleGuideRef& reference : *mpStyleGuides)
                ok = SerializeWith(&reference, ::GetMetaClassDescription<StyleGuideRef>(), stream) && ok;
        } else {
            auto references = std::make_unique<DCArray<StyleGuideRef>>();
            uint32_t count = 0;
            ok = stream->Serialize(&count, 4) == 4;
            // Checked before the array grows, so a damaged count cannot cause a huge allocation. A
            // count of 10 needs at least 200 bytes left in the block. The upper limit keeps the
            // index within int.
            if (ok &&
                (count > 0x7FFFFFFFu || int64_t(count) * kMinStyleGuideRefBytes > stream->GetBytesLeftInBlock())) {
                ConsolePrintf(0, kChannel, "%s in \"%s\" cannot be read: %u style guide references do not fit.\n",
                              GetMetaClassDescription()->mTypeName, stream->GetFileName().c_str(), count);
                ok = false;
            }
            for (uint32_t i = 0; ok && i < count; ++i) {
                references->Add(StyleGuideRef());
                ok = SerializeWith(&(*references)[int(i)], ::GetMetaClassDescription<StyleGuideRef>(), stream);
            }
            // The array is handed over only once each reference has been read; until then the
            // element has none.
            if (ok)
                mpStyleGuides = std::move(references);
        }
    }
    if (!ok && stream->IsReading()) {
        // Nothing half-read stays.
        mpRule.reset();
        mpStyleGuides.reset();
        // The markers are cleared with the pointers, otherwise a later write would announce parts
        // that are not there. A failed write skips this block and keeps the element's contents.
        mFlags.mFlags &= ~uint32_t(eHasRule);
        mbHasStyleGuides = false;
        stream->SetFailed();
    }
    return ok;
}

MetaOpResult DialogBase::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                 MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* element = static_cast<DialogBase*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!element || !stream)
        return eMetaOp_Fail;
    return element->Serialize(pClassDescription, pContextDescription, stream) ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaClassDescription* DialogBase::DescribeMetaClass(MetaClassDescription* description)
{
    // mpRule and the references have no rows because Serialize handles them itself. mParentUID has
    // none either, so it is not part of the record and SetParentLinks has to restore it after
    // loading. Adding a row means raising both array sizes.
    static MetaMemberDescription sMembers[8];
    static const MetaMemberRow kRows[8] = {
        {"mDialogElemType", DlgMemberOffset(&DialogBase::mDialogElemType), 0, &::GetMetaClassDescription<int>},
        {"mUID", DlgMemberOffset(&DialogBase::mUID), 0, &::GetMetaClassDescription<unsigned int>},
        {"mhBackgroundChore", DlgMemberOffset(&DialogBase::mhBackgroundChore), 0,
         &::GetMetaClassDescription<Handle<Chore>>},
        {"mbHasStyleGuides", DlgMemberOffset(&DialogBase::mbHasStyleGuides), 0, &::GetMetaClassDescription<bool>},
        {"mDependentVisBranch", DlgMemberOffset(&DialogBase::mDependentVisBranch), 0,
         &::GetMetaClassDescription<String>},
        {"mDescriptiveName", DlgMemberOffset(&DialogBase::mDescriptiveName), 0, &::GetMetaClassDescription<String>},
        {"mFlags", DlgMemberOffset(&DialogBase::mFlags), 0, &::GetMetaClassDescription<Flags>},
        {"mTaskID", DlgMemberOffset(&DialogBase::mTaskID), 0, &::GetMetaClassDescription<unsigned int>},
    };
    static MetaOperationDescription sSerialize;
    description->mLifecycle = &DlgAbstractLifecycle<DialogBase>::kTable;
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &DialogBase::MetaOperation_Serialize);
    description->AddMembers(sMembers, kRows);
    return description;
}

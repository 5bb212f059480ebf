/*
 * Keeps a style guide handle and the ids chosen within it consistent. Setting a guide picks its
 * class through SetPaletteClassUID, which, like the group setter, stores the id first and takes it
 * back if the loaded object has no match. Refresh uses the same class setter when it moves to an
 * override guide, and the serializer turns a class index into an id once the members are read.
 * Order matters: the guide goes in before the class and the class before the group, since each
 * check looks through the one before.
 */
#include "acting/guides/StyleGuideRef.h"

#include "acting/ActingConsole.h"
#include "acting/maps/StyleGuideMapper.h"
#include "core/console/ConsoleBase.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

void WarnUninitialized(const char* operation, const char* what, int id, const Handle<StyleGuide>& guide)
{
    if (ConsoleBase* console = ActingConsole())
        *console << operation << ": Warning, " << what << " with id \"" << id << "\" does not exist in style guide \""
                 << guide.GetObjectName().c_str() << "\".  Setting to uninitialized...\n";
}

} // namespace

void StyleGuideRef::SetStyleGuide(const Handle<StyleGuide>& guide)
{
    // The handle must be in place first, because SetPaletteClassUID looks the id up in
    // mhStyleGuide.
    mhStyleGuide = guide;
    if (StyleGuide* loaded = mhStyleGuide.GetObject()) {
        ActingPaletteClass* defaultClass = loaded->GetDefaultPaletteClass();
        SetPaletteClassUID(defaultClass ? defaultClass->miUniqueID : -1);
    }
}

void StyleGuideRef::SetPaletteClassUID(int id)
{
    // Stored before the check, so an id set while the guide is not loaded is kept unchecked.
    mPaletteClassUID = id;
    if (id == -1)
        return;
    StyleGuide* guide = mhStyleGuide.GetObject();
    if (guide && !guide->FindPaletteClassByUID(id)) {
        WarnUninitialized("StyleGuideRef::SetPaletteClassUID", "palette class", id, mhStyleGuide);
        mPaletteClassUID = -1;
    }
}

void StyleGuideRef::SetPaletteClassGroupUID(int id)
{
    mPaletteClassGroupUID = id;
    if (id == -1)
        return;
    ActingPaletteClass* paletteClass = GetPaletteClass();
    if (paletteClass && !paletteClass->FindPaletteGroupByUID(id)) {
        WarnUninitialized("StyleGuideRef::SetPaletteClassGroupUID", "palette class group", id, mhStyleGuide);
        mPaletteClassGroupUID = -1;
    }
}

ActingPaletteClass* StyleGuideRef::GetPaletteClass() const
{
    StyleGuide* guide = mhStyleGuide.GetObject();
    return guide ? guide->FindPaletteClassByUID(mPaletteClassUID) : nullptr;
}

StyleGuideRef& StyleGuideRef::Refresh()
{
    // A reference that has already moved is treated as having no guide, so overrides never chain.
    StyleGuide* guide = mOverridden ? nullptr : mhStyleGuide.GetObject();
    if (!guide)
        return *this;
    const Handle<StyleGuide> override = StyleGuideMapper::GetOverride(mhStyleGuide);
    StyleGuide* replacement = override.GetObject();
    // Looked up while mhStyleGuide still names the old guide; after the swap the id would be
    // searched in the wrong one.
    ActingPaletteClass* current = replacement ? GetPaletteClass() : nullptr;
    if (!current)
        return *this;
    ActingPaletteClass* target = nullptr;
    if (current == guide->GetDefaultPaletteClass()) {
        target = replacement->GetDefaultPaletteClass();
    } else {
        // The first class whose name matches wins. Without a match nothing changes and mOverridden
        // stays false, so a later Refresh tries again.
        for (int i = 0; i < replacement->GetPaletteClassCount() && !target; ++i)
            if (replacement->GetPaletteClass(i)->mName.IsEqualNoCase(current->mName))
                target = replacement->GetPaletteClass(i);
    }
    if (!target)
        return *this;
    // The handle is swapped before the id is set, so that the setter checks the id against the
    // override.
    mhStyleGuide = override;
    SetPaletteClassUID(target->miUniqueID);
    mOverridden = true;
    return *this;
}

MetaOpResult StyleGuideRef::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData)
{
    auto* ref = static_cast<StyleGuideRef*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!ref || !stream)
        return eMetaOp_Fail;
    if (::MetaOperation_Serialize(ref, ::GetMetaClassDescription<StyleGuideRef>(), nullptr, stream) == eMetaOp_Fail ||
        stream->HasFailed())
        return eMetaOp_Fail;
    if (!stream->IsReading() || ref->mPaletteClassIndex == -1)
        return eMetaOp_Succeed;
    ConsoleBase* console = nullptr;
    if (StyleGuide* guide = ref->mhStyleGuide.GetObject()) {
        if (ActingPaletteClass* byIndex = guide->GetPaletteClass(ref->mPaletteClassIndex)) {
            ref->mPaletteClassUID = byIndex->miUniqueID;
        } else if (ActingPaletteClass* defaultClass = guide->GetDefaultPaletteClass()) {
            ref->mPaletteClassUID = defaultClass->miUniqueID;
            if ((console = ActingConsole()))
                *console << "Warning, bad ActingPaletteClass index in StyleGuideRef object.  Using default "
                            "ActingPaletteClass\n";
        }
    }
    if ((console = ActingConsole()))
        *console << "Updated StyleGuideRef to most recent version.\n";
    // With the index back at -1, a later write stores only the id as the choice, and reading that
    // back skips this conversion.
    ref->mPaletteClassIndex = -1;
    return eMetaOp_Succeed;
}

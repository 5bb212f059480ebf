/*
 * Keeps the process-wide table of note categories and numbers each one from a generator held
 * beside it. Add fills the table, GetCategories exposes it for reading, and ClearCategories
 * empties it and resets the numbering.
 */
#include "dlg/notes/NoteCategory.h"

#include "core/console/ConsoleBase.h"
#include "dlg/ids/DlgDescribe.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MathTypeDescriptions.h"

namespace {

struct Registry {
    Map<String, NoteCategory> mCategories;
    UID::Generator mIds;
};

Registry& TheRegistry()
{
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialization.
    static Registry sRegistry;
    return sRegistry;
}

} // namespace

MetaClassDescription* NoteCategory::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<NoteCategory>();
}

void NoteCategory::Add(const String& name, const Color& color)
{
    Registry& registry = TheRegistry();
    for (const auto& [key, category] : registry.mCategories) {
        if (category.mName.IsEqualNoCase(name)) {
            ConsolePrintf(0, nullptr, "Warning, Note Category with name \"%s\" already exists\n", name.c_str());
            return;
        }
    }
    NoteCategory& category = registry.mCategories[name];
    category.mName = name;
    category.mColor = color;
    category.miUniqueID = registry.mIds.NextUniqueID(true);
}

// The reference is to the live table, so later additions and clearing show through it.
const Map<String, NoteCategory>& NoteCategory::GetCategories()
{
    return TheRegistry().mCategories;
}

void NoteCategory::ClearCategories()
{
    Registry& registry = TheRegistry();
    registry.mCategories.clear();
    // Reset together with the table, so no category remains whose id could be handed out again.
    registry.mIds.Reset();
}

MetaClassDescription* NoteCategory::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[3];
    static const MetaMemberRow kRows[3] = {
        {"Baseclass_UID::Owner", DlgBaseOffset<NoteCategory, UID::Owner>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<UID::Owner>},
        {"mName", DlgMemberOffset(&NoteCategory::mName), 0, &::GetMetaClassDescription<String>},
        {"mColor", DlgMemberOffset(&NoteCategory::mColor), 0, &::GetMetaClassDescription<Color>},
    };
    description->mLifecycle = &MetaLifecyclePolymorphic<NoteCategory>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

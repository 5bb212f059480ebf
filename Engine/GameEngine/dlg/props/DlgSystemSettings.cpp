/*
 * Supplies the property groups that dialog nodes and children inherit from, and notices when those
 * groups have changed. GetLoadedSettings compares the groups of the settings with a static list of
 * the groups last linked by. On a difference it stores the new list and has the loaded dialogs
 * relink, so a plain lookup can set off a relink. Editing a map sends no notice: the change is
 * found by the next lookup that goes through GetLoadedSettings.
 */
#include "dlg/props/DlgSystemSettings.h"

#include <vector>

#include "dlg/ids/DlgDescribe.h"
#include "dlg/props/DlgChoicePresentation.h"
#include "dlg/resource/Dlg.h"
#include "meta/MetaSerialize.h"

namespace {

// What one group gives the objects it selects.
struct LinkRule {
    int mKind;
    int mCategory;
    // Held by name, so two groups match when they name the same set, whichever handle they came
    // through.
    String mSet;
};

// The groups the loaded dialogs' objects were last linked by, user groups
// first; none while no settings have loaded, which links as no group does.
std::vector<LinkRule>& LinkedRules()
{
    static std::vector<LinkRule> sRules;
    return sRules;
}

template <class Visit>
void ForEachRule(DlgSystemSettings* settings, Visit visit)
{
    if (!settings)
        return;
    // GetPropsMap has a map for both of these kinds, so the result is used without a null test; a
    // kind added here needs a case there too.
    for (const int kind : {DlgObjectProps::eUserProps, DlgObjectProps::eProductionProps}) {
        const DlgObjectPropsMap* map = settings->GetPropsMap(kind);
        for (int i = 0; i < map->GetNumGroups(); ++i) {
            const DlgObjectPropsMap::GroupDefinition* group = map->GetGroup(i);
            visit(kind, group->mGroupCat, group->mhProps.GetObjectName());
        }
    }
}

bool LinkedBy(DlgSystemSettings* settings)
{
    const std::vector<LinkRule>& linked = LinkedRules();
    // Counts on after a mismatch or past the end of the list, so the final test also catches a
    // shorter set of groups: three remembered and two present leave index at 2, not 3. Null
    // settings visit nothing and match only an empty list.
    size_t index = 0;
    bool same = true;
    ForEachRule(settings, [&](int kind, int category, const String& set) {
        same = same && index < linked.size() && linked[index].mKind == kind && linked[index].mCategory == category &&
               linked[index].mSet == set;
        ++index;
    });
    return same && index == linked.size();
}

void RememberLinks(DlgSystemSettings* settings)
{
    std::vector<LinkRule>& linked = LinkedRules();
    linked.clear();
    ForEachRule(settings, [&](int kind, int category, const String& set) {
        linked.push_back(LinkRule{kind, category, set});
    });
}

} // namespace

DlgSystemSettings::DlgSystemSettings()
{
    const Handle<PropertySet> presentation = DlgChoicePresentation::GetProps();
    if (!presentation.GetObject())
        return;
    if (Ptr<DlgObjectPropsMap::GroupDefinition> group = mPropsMapUser.AddGroupDefinition()) {
        group->mGroupCat = DlgObjectPropsMap::eAllChildren;
        group->mhProps = presentation;
    }
}

Handle<DlgSystemSettings> DlgSystemSettings::GetSettings()
{
    return Handle<DlgSystemSettings>(kResourceName);
}

DlgSystemSettings* DlgSystemSettings::GetLoadedSettings()
{
    DlgSystemSettings* settings = GetSettings().GetObject();
    if (!LinkedBy(settings)) {
        // The settings changed (another file, a file that appeared or went,
        // edited groups): the loaded dialogs relink. Remembered first, so
        // their relinking finds the settings unchanged.
        RememberLinks(settings);
        Dlg::RelinkAllLoadedDialogs();
    }
    return settings;
}

DlgObjectPropsMap* DlgSystemSettings::GetPropsMap(int kind)
{
    switch (kind) {
    case DlgObjectProps::eUserProps: return &mPropsMapUser;
    case DlgObjectProps::eProductionProps: return &mPropsMapProduction;
    default: return nullptr;
    }
}

DlgObjectPropsMap* DlgSystemSettings::GetLoadedPropsMap(int kind)
{
    DlgSystemSettings* settings = GetLoadedSettings();
    return settings ? settings->GetPropsMap(kind) : nullptr;
}

void DlgSystemSettings::ClearSettings()
{
    if (DlgSystemSettings* settings = GetLoadedSettings()) {
        // Clearing relinks nothing by itself. The next GetLoadedSettings finds the remembered
        // groups gone and relinks the dialogs then.
        settings->mPropsMapUser.Clear();
        settings->mPropsMapProduction.Clear();
    }
}

MetaClassDescription* DlgSystemSettings::DescribeMetaClass(MetaClassDescription* description)
{
    // Static, so the member records outlive this call.
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mPropsMapUser", DlgMemberOffset(&DlgSystemSettings::mPropsMapUser), 0,
         &GetMetaClassDescription<DlgObjectPropsMap>},
        {"mPropsMapProduction", DlgMemberOffset(&DlgSystemSettings::mPropsMapProduction), 0,
         &GetMetaClassDescription<DlgObjectPropsMap>},
    };
    description->mExtension = "dss";
    description->mLifecycle = &MetaLifecycle<DlgSystemSettings>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

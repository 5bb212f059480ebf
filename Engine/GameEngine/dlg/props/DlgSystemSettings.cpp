#include "dlg/props/DlgSystemSettings.h"

#include "dlg/ids/DlgDescribe.h"
#include "dlg/props/DlgChoicePresentation.h"
#include "meta/MetaSerialize.h"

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
    return GetSettings().GetObject();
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
        settings->mPropsMapUser.Clear();
        settings->mPropsMapProduction.Clear();
    }
}

MetaClassDescription* DlgSystemSettings::DescribeMetaClass(MetaClassDescription* description)
{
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

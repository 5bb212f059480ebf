/*
 * Keeps the module property set for choice presentation under a single parent, and writes that
 * set's file with its keys at empty values. The DlgPrefs functions hold one process-wide flag and
 * seed the default keys of the dialog preferences. The flag and the key of the same preference are
 * separate: seeding the key does not touch the flag.
 */
#include "dlg/props/DlgChoicePresentation.h"

#include <vector>

#include "dlg/localization/LanguageResProxy.h"
#include "render/textures/Z6Texture.h"
#include "scene/modules/AgentModules.h"
#include "shell/prefs/PreferenceNames.h"

Handle<PropertySet> DlgChoicePresentation::GetProps()
{
    return Handle<PropertySet>(kModuleFileName);
}

void DlgChoicePresentation::OnPropsChanged(const Handle<PropertySet>& parent)
{
    if (!parent.GetHandleObjectInfo() || !parent.GetObject())
        return;
    // The incoming set and the module set are both resolved before any parent is removed, so a
    // failed load leaves the old parent in place.
    const Handle<PropertySet> presentation = GetProps();
    PropertySet* set = presentation.GetObject();
    if (!set)
        return;
    // Removing a parent edits the list being walked.
    const std::vector<Handle<PropertySet>> parents(set->GetParentList().begin(), set->GetParentList().end());
    for (const Handle<PropertySet>& old : parents)
        set->RemoveParent(old, PropertySet::eRemoveParentOnly);
    set->AddParent(parent, true);
}

void DlgChoicePresentation::WriteModuleProps()
{
    PropertySet props;
    props.SetKeyValue(Symbol(kDisplayTextKey), LanguageResProxy(), true);
    props.SetKeyValue(Symbol(kIconKey), Handle<Z6Texture>(), true);
    AgentModules::WriteModuleProps(kModuleFileName, props);
}

namespace {

bool sDebuggingMode = false;

} // namespace

void DlgPrefs::SetDebuggingMode(bool on)
{
    sDebuggingMode = on;
}

bool DlgPrefs::IsDebuggingMode()
{
    return sDebuggingMode;
}

void DlgPrefs::AddDefaultKeys(PropertySet& set)
{
    set.SetKeyValue<bool>(Symbol(kDebuggingModeKey), false, true);
    set.SetKeyValue(Symbol(PreferenceNames::kChoicePresentationProperties), Handle<PropertySet>(), true);
    set.SetKeyValue<bool>(Symbol(PreferenceNames::kEnableDialogSystem20), false, true);
}

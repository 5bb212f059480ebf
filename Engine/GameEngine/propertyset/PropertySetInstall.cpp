// The property sets' part of the composition root (Install/EngineInstall.h):
// their types, and the set type the tool properties below read through.
#include "core/seams/LibraryInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/Flags.h"
#include "meta/seams/PropertySetSeam.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleLock.h"

namespace {

// Hands out the property set description through a seam object, and registers the value and
// container types that property sets are built from. Installing publishes one static object
// through sInstalled, and uninstalling withdraws it through that same holder.
class PropertySets : public PropertySetSeam {
public:
    MetaClassDescription* GetPropertySetDescription() override { return GetMetaClassDescription<PropertySet>(); }
};

LibraryInstall sInstalled;

} // namespace

void RegisterPropertySetTypes()
{
    GetMetaClassDescription<Flags>();
    GetMetaClassDescription<PropertyValue>();
    GetMetaClassDescription<PropertySet::KeyInfo>();
    GetMetaClassDescription<PropertySet::KeyMap>();
    GetMetaClassDescription<Handle<PropertySet>>();
    GetMetaClassDescription<HandleLock<PropertySet>>();
    GetMetaClassDescription<DCArray<Handle<PropertySet>>>();
    GetMetaClassDescription<PropertySet::ParentList>();
    GetMetaClassDescription<PropertySet>();
}

void InstallPropertySet()
{
    // A function static outlives the call, so the installed object stays valid afterwards, and a
    // repeated install passes the same object again.
    static PropertySets sPropertySets;
    sInstalled.Install(sPropertySets);
}

void UninstallPropertySet()
{
    sInstalled.Uninstall();
}

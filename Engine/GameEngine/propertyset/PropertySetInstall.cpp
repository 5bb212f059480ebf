// The property sets' part of the composition root (Install/EngineInstall.h):
// their types, and the set type the tool properties below read through.
#include "core/seams/LibraryInstall.h"
#include "meta/seams/PropertySetSeam.h"
#include "propertyset/PropertySet.h"

namespace {

class PropertySets : public PropertySetSeam {
public:
    MetaClassDescription* GetPropertySetDescription() override { return GetMetaClassDescription<PropertySet>(); }
};

LibraryInstall sInstalled;

} // namespace

void InstallPropertySet()
{
    static PropertySets sPropertySets;
    RegisterPropertySetTypes();
    sInstalled.Install(sPropertySets);
}

void UninstallPropertySet()
{
    sInstalled.Uninstall();
}

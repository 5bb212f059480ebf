// Reflection's part of the composition root (Install/EngineInstall.h): the
// start-up pass that describes the common types (and with them tells the
// libraries below what it describes for them, MetaTypeSeam). Nothing to
// install beyond that.
#include "meta/MetaClassDescription.h"

void RegisterMetaTypes()
{
    MetaClassDescription::RegisterAll();
}

void InstallMeta() {}

void UninstallMeta() {}

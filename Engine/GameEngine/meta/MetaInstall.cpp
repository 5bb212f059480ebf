// Reflection's part of the composition root (Install/EngineInstall.h): the
// start-up registration of the common types, which also tells the libraries
// below what it describes for them (MetaTypeSeam).
#include "meta/MetaClassDescription.h"

void InstallMeta()
{
    MetaClassDescription::RegisterAll();
}

void UninstallMeta() {}

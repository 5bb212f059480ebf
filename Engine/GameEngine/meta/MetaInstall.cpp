// Reflection's part of the composition root (Install/EngineInstall.h): its
// type registration is the floor the others build on (MetaFloorTypes.cpp);
// nothing to install.

void InstallMeta() {}

void UninstallMeta() {}

#pragma once

#include "dlg/props/DlgObjectPropsMap.h"
#include "resource/Handle.h"

// The project's dialog settings ("dialog_system_settings.dss"): the groups
// whose sets the user (kind 1) and production (kind 2) properties of nodes
// and children inherit from. No map exists for kind 4.
class DlgSystemSettings {
public:
    static constexpr const char* kResourceName = "dialog_system_settings.dss";

    // Both maps empty, then one user group giving every child the choice
    // presentation set, when that set loads. A file read afterwards replaces it.
    DlgSystemSettings();

    // The handle of the settings resource (it loads by the cache's road).
    static Handle<DlgSystemSettings> GetSettings();
    // The settings when they load, else null (the cache reports a failed
    // load once and then remembers it). When their groups differ from those
    // the loaded dialogs were linked by (the file changed, appeared or went,
    // or the groups were edited), every loaded dialog relinks first.
    static DlgSystemSettings* GetLoadedSettings();
    // The map of kind 1 or 2, else null.
    DlgObjectPropsMap* GetPropsMap(int kind);
    // The kind's map of the loaded settings; null when they do not load.
    static DlgObjectPropsMap* GetLoadedPropsMap(int kind);
    // Loads the settings and clears both maps.
    static void ClearSettings();

    static const char* GetMetaTypeName() { return "DlgSystemSettings"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DlgObjectPropsMap mPropsMapUser;
    DlgObjectPropsMap mPropsMapProduction;
};

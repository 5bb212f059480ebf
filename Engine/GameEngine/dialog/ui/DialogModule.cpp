/*
 * Builds a property set with the dialog module's three keys and their defaults, and writes it to
 * the file name AgentModules gives for that module.
 */
#include "dialog/ui/DialogModule.h"

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "dialog/resource/DialogResource.h"
#include "meta/CoreTypeDescriptions.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "scene/modules/AgentModules.h"

void CreateDialogModuleProps()
{
    PropertySet props;
    // The empty handle gives its key a type while naming no resource.
    props.SetKeyValue(Symbol("Dialog Resource"), Handle<DialogResource>(), true);
    props.SetKeyValue(Symbol("Dialog Name"), String("default"), true);
    props.SetKeyValue(Symbol("Dialog Branch"), String(), true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eDialog), props);
}

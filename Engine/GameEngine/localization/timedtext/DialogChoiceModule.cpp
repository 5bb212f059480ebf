/*
 * Builds the property set of a selectable text module from two parent modules and three keys of
 * its own, then passes it to the shared module writer.
 */
#include "localization/timedtext/DialogChoiceModule.h"

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "propertyset/PropertySet.h"
#include "renderobjects/font/Font.h"
#include "resource/Handle.h"
#include "scene/modules/AgentModules.h"

void CreateDialogChoiceModuleProps()
{
    PropertySet props;
    // Parent file names come from AgentModules, so they match the names it uses.
    props.AddParent(Handle<PropertySet>(AgentModules::GetModuleFileName(AgentModules::eSelectable)), false);
    props.AddParent(Handle<PropertySet>(AgentModules::GetModuleFileName(AgentModules::eText)), false);
    props.SetKeyValue<bool>(Symbol("Game Selectable"), true, true);
    props.SetKeyValue(Symbol("Text Font"), Handle<Font>(String("Comic Sans MS_12.font")), true);
    props.SetKeyValue(Symbol("Text String"), String("Dialog Choice"), true);
    AgentModules::WriteModuleProps("module_dialog_choice.prop", props);
}

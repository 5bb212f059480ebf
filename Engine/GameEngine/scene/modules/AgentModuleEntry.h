#pragma once

#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "scene/modules/AgentModules.h"

class Agent;

// The record of one agent module, in the shape of ScriptBindingEntry: its
// place in the attach order with its attach operation, and its place in the
// schema tool's order with its schema writer. The module's own library fills
// it in (a constant) and registers it from its install function
// (AgentModules::Register); a step whose row is not registered does nothing,
// which is the stand-in of every module not built yet.
struct AgentModuleEntry {
    // Applies the attach rule (AgentModules::HasModule) and hangs the module
    // object on the agent's root node. The object takes its first values with
    // CallAllCallbacks(object, PropertySet::eWithRunTimeValues), so a key a
    // script changed holds again when the agent is made anew.
    using Attach = void (*)(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes the module's "module_*.prop" file through AgentModules::WriteModuleProps.
    using CreateModuleProps = void (*)();

    AgentModules::AttachStep mAttachStep = AgentModules::eAttachNone;
    AgentModules::SchemaStep mSchemaStep = AgentModules::eSchemaNone;
    Attach mpAttach = nullptr;
    CreateModuleProps mpCreateModuleProps = nullptr;
};

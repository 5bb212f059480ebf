#pragma once

#include <cstddef>

#include "meta/GetMetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "scene/agents/Agent.h"

class LibraryInstall;
struct AgentModuleEntry;

// The agent module registry. An agent has a module exactly when the module's
// property file ("module_light.prop", "module_trigger.prop", ...) is a parent,
// direct or indirect, of the agent's property set; setting the agent up offers
// it to every module in a fixed order, and each module that finds its file
// hangs its object on the agent's root node under the empty name.
//
// The registry holds one handle per module file (twenty; the two lip-sync
// modules share one, and the cursor's is offered to no agent). The handles
// name bare file names, found through the resource locations; setting them
// loads nothing. The modules are rows (AgentModuleEntry) that each module's
// library registers from its install function: this library's own (scene,
// light, selectable, rollover, trigger) and those of the libraries above.
// Main thread only.
class AgentModules {
public:
    // The handles, in the order InitializeModuleKeys sets them.
    enum Module {
        eScene,
        eLight,
        eCamera,
        eSelectable,
        eSkeleton,
        eRenderable,
        ePathTo,
        eNavCam,
        eText,
        eRollover,
        eTrigger,
        eDialog,
        eFootsteps,
        eWalkAnimator,
        eStyle,
        eCursor,
        eLipSync,
        eMoviePlayer,
        eViewport,
        eAfterEffect,
        eModuleCount
    };

    // The attach order: each step offers the agent to one module with the
    // handle of its file (both lip syncs take the lip-sync file; the dialog
    // module attaches nothing and has no step).
    enum AttachStep {
        eAttachNone = -1,
        eAttachScene,
        eAttachLight,
        eAttachCamera,
        eAttachSelectable,
        eAttachSkeleton,
        eAttachRenderable,
        eAttachPathTo,
        eAttachNavCam,
        eAttachText,
        eAttachRollover,
        eAttachTrigger,
        eAttachFootsteps,
        eAttachWalkAnimator,
        eAttachStyle,
        eAttachLipSync,
        eAttachLipSync2,
        eAttachMoviePlayer,
        eAttachViewport,
        eAttachAfterEffect,
        eAttachCount
    };
    // The schema tool's order of the module schema writers.
    enum SchemaStep {
        eSchemaNone = -1,
        eSchemaLight,
        eSchemaCamera,
        eSchemaSelectable,
        eSchemaRenderable,
        eSchemaText,
        eSchemaRollover,
        eSchemaTrigger,
        eSchemaDialogChoice,
        eSchemaDialog,
        eSchemaDlgChoicePresentation,
        eSchemaWalkAnimator,
        eSchemaPathTo,
        eSchemaNavCam,
        eSchemaFootsteps,
        eSchemaCursor,
        eSchemaStyle,
        eSchemaLipSync,
        eSchemaLipSync2,
        eSchemaMoviePlayer,
        eSchemaAfterEffect,
        eSchemaViewport,
        eSchemaCount
    };

    // The folder below the resource locations that holds the module files.
    static constexpr const char* kModuleFolder = "Properties\\Modules\\";
    // Written by the schema tool only.
    static constexpr const char* kNullModuleFile = "module_null.prop";

    static const char* GetModuleFileName(Module module);
    // The file whose handle an attach step receives.
    static Module GetAttachModule(AttachStep step);

    // Enters a module's row at its steps. False, with a console line, when
    // another row holds one of them (the row is then not entered).
    static bool Register(const AgentModuleEntry& row);
    // Takes the row out of its steps again.
    static void Unregister(const AgentModuleEntry& row);
    // A library's rows, from its install function: each row not entered yet
    // is entered, and the library's uninstall takes out those it entered.
    template <size_t N>
    static void Register(LibraryInstall& install, const AgentModuleEntry (&rows)[N])
    {
        Register(install, rows, N);
    }
    static void Register(LibraryInstall& install, const AgentModuleEntry* rows, size_t count);
    // Empty before InitializeModuleKeys and after ReleaseAll.
    static const Handle<PropertySet>& GetHandle(Module module) { return shModules[module]; }

    // Start-up (and every restart): names each handle's file.
    static void InitializeModuleKeys();
    // Offers the agent to every module, in the fixed order.
    static void AttachModules(Ptr<Agent> agent);
    // Shutdown: empties every handle.
    static void ReleaseAll();

    // The attach rule: the agent's property set (loaded when it is not) is the
    // module's set or has it among its parents, searched through parents of
    // parents. A missing set or an empty module handle counts as no.
    static bool HasModule(const Ptr<Agent>& agent, const Handle<PropertySet>& module);

    // The attach operation of a module type T: when the rule holds, a new T
    // made through its description (or by `make`, for a type whose
    // description makes none), bound with T::SetAgent and hung on the agent's
    // root node under the empty name. The new object, or null.
    template <class T>
    static T* AttachModuleObject(const Ptr<Agent>& agent, const Handle<PropertySet>& module, T* (*make)() = nullptr)
    {
        if (!HasModule(agent, module) || !agent->GetNode())
            return nullptr;
        MetaClassDescription* description = GetMetaClassDescription<T>();
        auto* object = make ? make() : static_cast<T*>(description->New());
        if (!object)
            return nullptr;
        object->SetAgent(agent);
        if (!agent->GetNode()->AddObjData<T>(Symbol(), object)) {
            description->Delete(object);
            return nullptr;
        }
        return object;
    }

    // The development tool that writes every module's property file with its
    // keys and defaults (the module schemas), "module_null.prop" first. The
    // game never calls it.
    static void CreateAllModuleProps();
    // The frame every schema writer shares: the file made writable, the set
    // written through a meta stream to the game-data location's module folder
    // (made when missing), the file made read-only again, even when the
    // stream does not open. False when nothing was written.
    static bool WriteModuleProps(const char* fileName, PropertySet& props);

private:
    static Handle<PropertySet> shModules[eModuleCount];
    static const AgentModuleEntry* spAttachRows[eAttachCount];
    static const AgentModuleEntry* spSchemaRows[eSchemaCount];
};

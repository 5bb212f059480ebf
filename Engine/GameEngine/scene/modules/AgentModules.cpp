/*
 * Connects agents to the modules their property sets ask for, through two tables of registered
 * rows. Libraries enter rows with Register; AttachModules walks the attach table for an agent and
 * hands each row the handle of its file, while CreateAllModuleProps walks the schema table to have
 * those files written. InitializeModuleKeys has to run before agents are attached, because
 * HasModule answers no for an empty handle. A slot with no row is skipped in both walks.
 */
#include "scene/modules/AgentModules.h"

#include "core/console/ConsoleBase.h"
#include "core/seams/LibraryInstall.h"
#include "filesys/FileSysBase.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModuleEntry.h"
#include "shell/seams/ProceduralSeam.h"

Handle<PropertySet> AgentModules::shModules[eModuleCount];
// Zeroed before any constructor runs, so a null slot means no row even if registration happens
// during static initialisation.
const AgentModuleEntry* AgentModules::spAttachRows[eAttachCount];
const AgentModuleEntry* AgentModules::spSchemaRows[eSchemaCount];

const char* AgentModules::GetModuleFileName(Module module)
{
    // The order must match Module, since InitializeModuleKeys pairs name and handle by index.
    static const char* const kFileNames[eModuleCount] = {
        "module_scene.prop",     "module_light.prop",         "module_camera.prop",   "module_selectable.prop",
        "module_skeleton.prop",  "module_renderable.prop",    "module_path_to.prop",  "module_nav_cam.prop",
        "module_text.prop",      "module_rollover.prop",      "module_trigger.prop",  "module_dialog.prop",
        "module_footsteps.prop", "module_walk_animator.prop", "module_style.prop",    "module_cursor.prop",
        "module_lipsync.prop",   "module_movieplayer.prop",   "module_viewport.prop", "module_after_effect.prop",
    };
    return module >= 0 && module < eModuleCount ? kFileNames[module] : "";
}

AgentModules::Module AgentModules::GetAttachModule(AttachStep step)
{
    // Indexed by AttachStep, whose numbers drift from Module's: eAttachFootsteps is 11 but
    // eFootsteps is 12, as the dialog has no step. The step must lie in 0 to eAttachCount - 1;
    // eAttachNone would read before the table.
    static const Module kModules[eAttachCount] = {
        eScene,   eLight,   eCamera,      eSelectable, eSkeleton,    eRenderable,   ePathTo,
        eNavCam,  eText,    eRollover,    eTrigger,    eFootsteps,   eWalkAnimator, eStyle,
        eLipSync, eLipSync, eMoviePlayer, eViewport,   eAfterEffect,
    };
    return kModules[step];
}

bool AgentModules::Register(const AgentModuleEntry& row)
{
    // Both slots are tested before either is written, so a refused row is not left half entered.
    // Registering the same row again is no conflict.
    const bool attachTaken =
        row.mAttachStep != eAttachNone && spAttachRows[row.mAttachStep] && spAttachRows[row.mAttachStep] != &row;
    const bool schemaTaken =
        row.mSchemaStep != eSchemaNone && spSchemaRows[row.mSchemaStep] && spSchemaRows[row.mSchemaStep] != &row;
    if (attachTaken || schemaTaken) {
        ConsolePrintf(0, nullptr, "AgentModules::Register: attach step %d or schema step %d has a module already\n",
                      int(row.mAttachStep), int(row.mSchemaStep));
        return false;
    }
    // The table keeps the row's address, so the row must stay alive until Unregister.
    if (row.mAttachStep != eAttachNone)
        spAttachRows[row.mAttachStep] = &row;
    if (row.mSchemaStep != eSchemaNone)
        spSchemaRows[row.mSchemaStep] = &row;
    return true;
}

void AgentModules::Register(LibraryInstall& install, const AgentModuleEntry* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const AgentModuleEntry& row = rows[i];
        // A row already in place gets no second uninstall hook, so it stays until the install that
        // entered it is undone. One matching slot is proof enough, because Register fills both or
        // neither.
        const bool entered = (row.mAttachStep != eAttachNone && spAttachRows[row.mAttachStep] == &row) ||
                             (row.mSchemaStep != eSchemaNone && spSchemaRows[row.mSchemaStep] == &row);
        if (!entered && Register(row))
            install.OnUninstall([&row] { Unregister(row); });
    }
}

void AgentModules::Unregister(const AgentModuleEntry& row)
{
    // The address is compared so that a row Register refused cannot clear another row's slot.
    if (row.mAttachStep != eAttachNone && spAttachRows[row.mAttachStep] == &row)
        spAttachRows[row.mAttachStep] = nullptr;
    if (row.mSchemaStep != eSchemaNone && spSchemaRows[row.mSchemaStep] == &row)
        spSchemaRows[row.mSchemaStep] = nullptr;
}

void AgentModules::InitializeModuleKeys()
{
    for (int module = 0; module < eModuleCount; ++module)
        shModules[module] = Handle<PropertySet>(GetModuleFileName(Module(module)));
    ProceduralSeam::Get().LipSync2InstallPrefsCallbacks();
}

void AgentModules::AttachModules(Ptr<Agent> agent)
{
    // A module's construction may end up destroying the agent; the rest is
    // then skipped.
    WeakPointer<Agent> alive(agent.get());
    for (int step = 0; step < eAttachCount; ++step) {
        if (!alive.get())
            return;
        if (const AgentModuleEntry* row = spAttachRows[step])
            row->mpAttach(agent, shModules[GetAttachModule(AttachStep(step))]);
    }
}

void AgentModules::ReleaseAll()
{
    for (Handle<PropertySet>& handle : shModules)
        handle.Clear();
}

bool AgentModules::HasModule(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    // Tested before GetObject, so an empty handle ends the check without touching the agent's
    // properties.
    if (!agent || !module.GetHandleObjectInfo())
        return false;
    PropertySet* props = agent->GetAgentProps().GetObject();
    return props && props->IsMyParent(module, true);
}

bool AgentModules::WriteModuleProps(const char* fileName, PropertySet& props)
{
    FileSysBase* root = FileSysBase::GetRoot();
    if (!root)
        return false;
    root->SetFileWritable(fileName, 1);
    const String folder = root->GetLocationPath(FileSysBase::eGameDataLocation) + kModuleFolder;
    if (!root->FindDirectoryByPath(folder))
        root->CreateDirectory(folder);
    bool written = false;
    MetaStream stream;
    if (stream.Open(folder + fileName, MetaStream::eMetaStream_Write)) {
        written = PerformMetaOperation(&props, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                       &MetaOperation_Serialize, &stream) != eMetaOp_Fail;
        // Close stands first so that the stream is closed even when serialising failed; the result
        // is true only if both succeeded.
        written = stream.Close() && written;
    }
    root->SetFileWritable(fileName, 2);
    return written;
}

void AgentModules::CreateAllModuleProps()
{
    PropertySet empty;
    WriteModuleProps(kNullModuleFile, empty);
    // Goes in SchemaStep order, whatever order the libraries registered in.
    for (const AgentModuleEntry* row : spSchemaRows)
        if (row)
            row->mpCreateModuleProps();
}

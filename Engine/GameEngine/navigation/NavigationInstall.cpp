// The navigation library's part of the composition root
// (Install/EngineInstall.h): the camera's and the path-to module's
// descriptions and agent-module rows (attach operation and schema writer),
// and the shell's projection call through NavigationSeam (every camera's
// planes after a window resize). The cameras' own screen effects reach the
// scenes through the abstract camera's GetAfterEffects. The navigation
// camera: its mode type, its module row, its frame update and the reset-all
// call of the seam.
// The walk boxes: their types, the ".wbox" resource and its handle, which the
// scene key "Walk Boxes" and `SceneSetWalkBoxes` take through NavigationSeam,
// with the handle's mixer and computed-value rows. The agents' movers take
// the placement values applied animations carry and run once a frame; the
// physics manager lives while the library is installed, and scene removal
// stops every physics movement through the seam.
#include "animation/controllers/PlaybackController.h"
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "navigation/cameras/NavCam.h"
#include "navigation/cameras/NavCamEnumMode.h"
#include "navigation/cameras/NavigationCamera.h"
#include "navigation/movers/Mover.h"
#include "navigation/paths/PathMover.h"
#include "navigation/paths/PathTo.h"
#include "navigation/physics/Physics.h"
#include "navigation/physics/PhysicsState.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "resource/HandleLock.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/modules/AgentModules.h"
#include "shell/seams/NavigationSeam.h"

namespace {

class Navigation : public NavigationSeam {
public:
    void CameraUpdateAllProjections() override { NavigationCamera::UpdateAllProjections(); }
    void MoverUpdateAll(float delta) override { Mover::UpdateAll(delta); }
    bool MoverAddController(Agent& agent, PlaybackController* controller) override
    {
        Mover* mover = Mover::FindOrCreate(Ptr<Agent>(&agent));
        if (!mover)
            return false;
        mover->AddController(Ptr<PlaybackController>(controller));
        return true;
    }
    bool MoverAddValue(Agent& agent, PlaybackController* controller, AnimationValueInterfaceBase* value) override
    {
        Mover* mover = Mover::Find(agent);
        return mover && mover->AddValue(controller, value);
    }
    void PhysicsStopAllMovingAgents(bool notify) override { Physics::StopAllMovingAgents(notify); }
    void NavCamPeriodicCall() override { NavCam::PeriodicCall(); }
    void NavCamResetAll() override { NavCam::ResetAll(); }
    MetaClassDescription* GetWalkBoxesHandleDescription() override
    {
        return GetMetaClassDescription<Handle<WalkBoxes>>();
    }
};

const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachCamera, AgentModules::eSchemaCamera, &NavigationCamera::AttachToAgent,
     &NavigationCamera::CreateModuleProps},
    {AgentModules::eAttachPathTo, AgentModules::eSchemaPathTo, &PathTo::AttachToAgent, &PathTo::CreateModuleProps},
    {AgentModules::eAttachNavCam, AgentModules::eSchemaNavCam, &NavCam::AttachToAgent, &NavCam::CreateModuleProps},
};

LibraryInstall sInstalled;
Physics::Manager* spPhysicsManager = nullptr;

} // namespace

void RegisterNavigationTypes()
{
    NavigationCamera::RegisterDescription();
    GetMetaClassDescription<PathTo>();
    GetMetaClassDescription<NavCam>();
    GetMetaClassDescription<PathMover>();
    GetMetaClassDescription<Mover>();
    GetMetaClassDescription<Physics::State>();
    GetMetaClassDescription<WalkBoxes::Edge>();
    GetMetaClassDescription<WalkBoxes::Tri>();
    GetMetaClassDescription<WalkBoxes::Vert>();
    GetMetaClassDescription<WalkBoxes::Quad>();
    GetMetaClassDescription<SArray<WalkBoxes::Edge, 3>>();
    GetMetaClassDescription<DCArray<WalkBoxes::Tri>>();
    GetMetaClassDescription<DCArray<WalkBoxes::Vert>>();
    GetMetaClassDescription<DCArray<WalkBoxes::Quad>>();
    GetMetaClassDescription<HandleLock<WalkBoxes>>();
    static constexpr AnimatedValueTypeRow kValueRows[] = {HandleMixerRow<WalkBoxes>()};
    RegisterAnimatedValueRows(kValueRows);
}

void InstallNavigation()
{
    static Navigation sNavigation;
    sInstalled.Install(sNavigation);
    // Older than every movement, so the periodic walk reaches it last.
    if (!spPhysicsManager) {
        spPhysicsManager = new Physics::Manager();
        sInstalled.OnUninstall([] {
            Physics::Shutdown();
            delete spPhysicsManager;
            spPhysicsManager = nullptr;
        });
    }
    AgentModules::Register(sInstalled, kModules);
}

void UninstallNavigation()
{
    sInstalled.Uninstall();
}

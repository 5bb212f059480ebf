// Playing a status's idle: an animation applied to the agent, or a chore
// whose "default" agent stands for it, looping on a controller of its own.

#include "acting/ActingConsole.h"
#include "acting/guides/StyleGuide.h"
#include "acting/idles/PaletteClassStatus.h"
#include "animation/manager/AnimationManager.h"
#include "animation/playback/ChoreInst.h"
#include "containers/Map.h"
#include "core/console/ConsoleBase.h"
#include "scene/agents/Agent.h"

namespace {

// A new controller that keeps the guide loaded while it plays.
Ptr<PlaybackController> NewController(const Handle<StyleGuide>& guide)
{
    // Create can give null, which is passed on, so both callers test the result before they use
    // it.
    Ptr<PlaybackController> controller(PlaybackController::Create());
    if (controller)
        controller->LockResource(guide.GetHandleObjectInfo());
    return controller;
}

void FadeInLooping(PlaybackController& controller, float t, int32_t curve)
{
    // The looping flag is or-ed in, which leaves the controller's other flags as they were.
    controller.Play();
    controller.FadeIn(t, curve);
    controller.mFlags |= PlaybackController::eLooping;
}

} // namespace

Ptr<PlaybackController> ActingPaletteClass::PaletteClassStatus::TransitionIn(const AnimOrChore& idle, int32_t priority,
                                                                             const String& agentName,
                                                                             const Handle<StyleGuide>& guide, float t,
                                                                             int32_t curve)
{
    // The animation comes first, and the chore is looked at only when the animation handle gives
    // no object. An animation that loads but has no agent to play on ends the call, even if a
    // chore is named too.
    if (Animation* animation = idle.mhAnim.GetObject()) {
        const Ptr<Agent> agent = Agent::FindAgent(Symbol(agentName));
        AnimationManager* manager = agent ? AnimationManager::FindOrCreate(agent) : nullptr;
        if (!manager) {
            if (ConsoleBase* console = ActingConsole())
                *console << "ActingPaletteClass::PaletteClassStatus::TransitionIn::local::Play"
                         << " Error, unable to find agent: " << agentName.c_str() << "\n";
            return {};
        }
        Ptr<PlaybackController> controller = NewController(guide);
        if (!controller)
            return {};
        // A new controller knows nothing of the animation, so the length is copied over; the loop
        // needs it to know where to wrap.
        controller->SetLength(animation->mLength);
        controller->SetPriority(priority);
        manager->ApplyAnimation(controller, Ptr<Animation>(animation), AnimationManager::eRouteAll);
        controller->SetName(animation->mName);
        FadeInLooping(*controller, t, curve);
        return controller;
    }
    if (Chore* chore = idle.mhChore.GetObject()) {
        Map<String, String> remap;
        // The agent's name is entered under three spellings of "default"; another one, such as
        // "dEFAULT", gets no entry. With no such agent the map stays empty and the chore is still
        // played, where the animation branch gives up.
        if (Agent::FindAgent(Symbol(agentName)))
            for (const char* name : {"default", "Default", "DEFAULT"})
                remap[String(name)] = agentName;
        Ptr<PlaybackController> controller = NewController(guide);
        // On failure the only pointer held here goes out of scope with the return, before any fade
        // has begun.
        if (!controller || !chore->CreatePlayback(priority, &remap, controller, false))
            return {};
        FadeInLooping(*controller, t, curve);
        return controller;
    }
    return {};
}

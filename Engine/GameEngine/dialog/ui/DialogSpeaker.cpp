/*
 * Starts a line's animation on the agent that speaks for an actor. Each lookup that can fail is
 * checked before ApplyAnimation, so a false return has played nothing; a null controller fails
 * too.
 */
#include "acting/maps/ActorAgentMapper.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/resource/Animation.h"
#include "dialog/run/DialogManager.h"
#include "dialog/ui/DialogUI.h"
#include "scene/agents/Agent.h"

bool DialogUI::PlayOnSpeaker(const String& actor, const Handle<Animation>& animation,
                             const Ptr<PlaybackController>& controller)
{
    String speaker = ActorAgentMapper::ActorToAgent(actor);
    if (DialogManager* manager = DialogManager::Get()) {
        // The remap is keyed by the agent name the actor map gave, not by the actor, so it has to
        // come second.
        const auto remapped = manager->GetChoreAgentRemap().find(speaker);
        if (remapped != manager->GetChoreAgentRemap().end())
            speaker = remapped->second;
    }
    const Ptr<Agent> agent = Agent::FindAgent(Symbol(speaker));
    if (!agent)
        return false;
    AnimationManager* animations = AnimationManager::Find(*agent);
    Animation* object = animation.GetObject();
    if (!animations || !object || !controller)
        return false;
    animations->ApplyAnimation(controller, Ptr<Animation>(object), AnimationManager::eRouteAll);
    return true;
}

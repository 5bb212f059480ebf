/*
 * Plays the line's resolved animation by handing it, the prefix and the controller to DialogUI.
 */
#include "animation/controllers/PlaybackController.h"
#include "dialog/ui/DialogUI.h"
#include "localization/classic/LanguageResource.h"

bool LanguageResource::PlayOnSpeaker(const Ptr<PlaybackController>& controller) const
{
    return DialogUI::PlayOnSpeaker(mPrefix, GetAnimationHandle(), controller);
}

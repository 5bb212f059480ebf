// The sound group and the audio and voice group in their published orders:
// each entry goes to the head of its group, so one file keeps them in the
// order they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/sound/SoundFunctions.h"

namespace {

ScriptBindingGroup& sSoundGroup = GetScriptBindingGroup(eScriptGroupSound);

ScriptBindingEntry sSoundPlay(sSoundGroup, &SoundPlay, "SoundPlay");
ScriptBindingEntry sSoundPlayNoReturn(sSoundGroup, &SoundPlayNoReturn, "SoundPlayNoReturn");
ScriptBindingEntry sSoundPlayAndWait(sSoundGroup, &SoundPlayAndWait, "SoundPlayAndWait");
ScriptBindingEntry sSoundSetPitch(sSoundGroup, &SoundSetPitch, "SoundSetPitch");

ScriptBindingGroup& sAudioGroup = GetScriptBindingGroup(eScriptGroupAudio);

ScriptBindingEntry sAudioPlay(sAudioGroup, &AudioPlay, "AudioPlay");
ScriptBindingEntry sAudioPlayAndWait(sAudioGroup, &AudioPlayAndWait, "AudioPlayAndWait");
ScriptBindingEntry sVoicePlay(sAudioGroup, &VoicePlay, "VoicePlay");
ScriptBindingEntry sVoicePlayAndWait(sAudioGroup, &VoicePlayAndWait, "VoicePlayAndWait");
ScriptBindingEntry sGetVoiceLength(sAudioGroup, &GetVoiceLength, "GetVoiceLength");

} // namespace

#pragma once

#include "meta/MetaOperationId.h"

class MetaClassDescription;
struct MetaMemberDescription;

// The voice line a chore builds when it binds a line resource to an agent
// (PlayOnAgent of the line types; the argument is the ChoreAgentInst, which
// holds the resource being bound and its controller). The controller takes
// the voice priority and flag and owns a subtitle of the line; the line's
// animation and voice are bound on the agent instance. 2 when there is no
// controller or no line, else 1.
namespace voice_line_chore {

// A classic line: no alias, no mumble; a silent line binds neither an
// animation nor a voice.
MetaOpResult BuildClassic(void* pObj, MetaClassDescription* pClassDescription,
                          MetaMemberDescription* pContextDescription, void* pUserData);

// A node-graph line: the alias line speaks; without its own animation a
// mumble from the agent's "Mumble Mouth Animation"; with LipSync 2.0 on the
// animation goes to the agent's LipSync2 module instead of being bound, else
// it is bound with the agent's "Phoneme Base Animation"; a silent line binds
// no voice.
MetaOpResult BuildNodeGraph(void* pObj, MetaClassDescription* pClassDescription,
                            MetaMemberDescription* pContextDescription, void* pUserData);

// Installs BuildClassic as the PlayOnAgent operation of LanguageResource.
void Install(MetaClassDescription* classicLine);
// BuildNodeGraph as that of LanguageRes (from localization's registration:
// the line type lives below the subtitles).
void InstallNodeGraph(MetaClassDescription* nodeGraphLine);

} // namespace voice_line_chore

// The acting library's part of the composition root (Install/EngineInstall.h):
// the types of the acting data, so that property sets hold the override keys
// and style guides find the palette types by name; the style guide, its
// reference and the two maps, with the handle-mixer rows of the three resource
// types ("style", "aam", "sgm"); the opaque records of the direction parser
// (its automaton's state, the command sequence and its context). The mood
// idles' run time: the monitor that deletes finished statuses once a frame,
// and the clearing of every status behind the shell's ActingSeam. The style
// module's row (attach operation and schema writer), and its part of the
// animation manager (the style values and a controller's leaving), also
// behind ActingSeam.
#include <optional>

#include "acting/directions/ActingCommandSequence.h"
#include "acting/directions/DFA.h"
#include "acting/guides/StyleGuideRef.h"
#include "acting/idles/MoodIdleChains.h"
#include "acting/idles/PaletteClassStatus.h"
#include "acting/maps/ActorAgentMapper.h"
#include "acting/maps/StyleGuideMapper.h"
#include "acting/overrides/ActingOverridablePropOwner.h"
#include "acting/overrides/ResourceGroups.h"
#include "acting/palettes/ActingPaletteClass.h"
#include "acting/style/Style.h"
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/ContainerElement.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModuleEntry.h"
#include "shell/seams/ActingSeam.h"

namespace {
LibraryInstall sInstalled;

class ActingRuntime : public ActingSeam {
public:
    void ClearActingRuntimeState() override { ::ClearActingRuntimeState(); }
    bool StyleAddAnimatedValue(Agent& agent, PlaybackController* controller,
                               AnimationValueInterfaceBase* value) override
    {
        Style* style = Style::GetStyle(agent);
        return !style || style->AddAnimatedValue(controller, value);
    }
    void StyleRemoveController(Agent& agent, PlaybackController* controller) override
    {
        if (Style* style = Style::GetStyle(agent))
            style->RemoveController(controller);
    }
};
ActingRuntime sRuntime;
const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachStyle, AgentModules::eSchemaStyle, &Style::AttachToAgent, &Style::CreateModuleProps},
};
// One for the engine's whole run: made at install, gone at uninstall.
std::optional<ActingPaletteClass::PaletteClassMonitor> sMonitor;
} // namespace

void RegisterActingTypes()
{
    GetMetaClassDescription<ResourceGroups>();
    GetMetaClassDescription<EnumeTangentModes>();
    GetMetaClassDescription<ActingOverridablePropOwner>();
    GetMetaClassDescription<ActingResource>();
    GetMetaClassDescription<DCArray<Ptr<ActingResource>>>();
    GetMetaClassDescription<ActingPalette::EnumActiveDuring>();
    GetMetaClassDescription<ActingPalette::EnumEndRelativeTo>();
    GetMetaClassDescription<ActingPaletteGroup::EnumIdleTransition>();
    GetMetaClassDescription<ActingPaletteGroup>();
    GetMetaClassDescription<ActingPalette>();
    GetMetaClassDescription<DCArray<Ptr<ActingPalette>>>();
    GetMetaClassDescription<ActingPaletteClass>();
    GetMetaClassDescription<DCArray<Ptr<ActingPaletteClass>>>();
    GetMetaClassDescription<DCArray<ActingPaletteClass>>();
    GetMetaClassDescription<StyleGuideRef>();
    GetMetaClassDescription<Map<String, StyleGuideRef>>();
    GetMetaClassDescription<StyleGuideMapper::GuideMap>();
    GetMetaClassDescription<Set<String>>();
    static constexpr AnimatedValueTypeRow kRows[] = {
        HandleMixerRow<ActorAgentMapper>(),
        HandleMixerRow<StyleGuide>(),
        HandleMixerRow<StyleGuideMapper>(),
        HandleMixerRow<StyleGuideRef>(),
    };
    RegisterAnimatedValueRows(kRows);
    GetMetaClassDescription<DCArray<Ptr<ActingPaletteClass::PaletteClassStatus>>>();
    GetMetaClassDescription<DFA<String>::State<String>>();
    GetMetaClassDescription<ActingCommandSequence::Context>();
    GetMetaClassDescription<ActingCommandSequence>();
    GetMetaClassDescription<Style>();
    // The two arrays have no description; their containers still name
    // their elements' types.
    MetaTypeOf<ActingCommandSequence::Context>::Install();
    MetaTypeOf<ActingCommandSequence>::Install();
}

void InstallActing()
{
    sInstalled.Install();
    sInstalled.Seam(sRuntime);
    AgentModules::Register(sInstalled, kModules);
    sMonitor.emplace();
    sInstalled.OnUninstall([] { sMonitor.reset(); });
}

void UninstallActing()
{
    sInstalled.Uninstall();
}

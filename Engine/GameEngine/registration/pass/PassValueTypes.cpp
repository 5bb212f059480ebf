/*
 * Lists the resource and value types that take part in animation as two constant tables, one row
 * per type, and hands each table to RegisterAnimatedValueRows, which does the registering. The
 * type is a template argument of the row function, so the rows are made at compile time and a new
 * type needs only its header and a row. MetaClassDescription::RegisterAll calls the two functions
 * at the end of its pass, handles first.
 */
#include "registration/pass/PassValueTypes.h"

#include "acting/guides/StyleGuide.h"
#include "acting/guides/StyleGuideRef.h"
#include "acting/maps/ActorAgentMapper.h"
#include "animation/chores/AnimOrChore.h"
#include "animation/chores/AnimOrChoreValueRules.h"
#include "animation/chores/Chore.h"
#include "animation/resource/Animation.h"
#include "animvalues/PhonemeKey.h"
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "dialog/resource/DialogResource.h"
#include "dlg/resource/Dlg.h"
#include "dlg/rules/Rule.h"
#include "localization/classic/LanguageDatabase.h"
#include "localization/classic/LanguageResource.h"
#include "media/input/InputMapper.h"
#include "media/sound/AudioData.h"
#include "media/sound/SoundData.h"
#include "media/sound/VoiceData.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/ScriptEnum.h"
#include "meta/VertexSampleDescriptions.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "propertyset/PropertySet.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/mesh/BlendMode.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "scene/Scene.h"
#include "services/rules/Rules.h"
#include "services/saves/SaveGame.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

using PositionSample = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;
using NormalSample = Z6VertexBufferSample<Z6NormalSampleData, Z6HeapAllocator>;

} // namespace

// A row names the resource, not the handle: HandleMixerRow<Font>() stands for Font and
// Handle<Font>. PhonemeTable has no row although Handle<PhonemeTable> is an animated value type
// below; the pass describes that handle in a type step of its own.
void RegisterPassHandleTypes()
{
    // Handle<D3DMesh> was a type step of its own: its row adds only the
    // mixer and the computed values.
    static constexpr AnimatedValueTypeRow kRows[] = {
        HandleMixerRow<ActorAgentMapper>(),
        HandleMixerRow<Animation>(),
        HandleMixerRow<AnimOrChore>(),
        HandleMixerRow<AudioData>(),
        HandleMixerRow<BlendMode>(),
        HandleMixerRow<SoundData>(),
        HandleMixerRow<Chore>(),
        HandleMixerRow<D3DMesh>(),
        HandleMixerRow<DialogResource>(),
        HandleMixerRow<Dlg>(),
        HandleMixerRow<Font>(),
        HandleMixerRow<InputMapper>(),
        HandleMixerRow<LanguageDatabase>(),
        HandleMixerRow<LanguageResource>(),
        HandleMixerRow<PropertySet>(),
        HandleMixerRow<Rule>(),
        HandleMixerRow<Rules>(),
        HandleMixerRow<SaveGame>(),
        HandleMixerRow<Scene>(),
        HandleMixerRow<Skeleton>(),
        HandleMixerRow<StyleGuide>(),
        HandleMixerRow<StyleGuideRef>(),
        HandleMixerRow<Z6EffectBinary>(),
        HandleMixerRow<Z6Texture>(),
        HandleMixerRow<VoiceData>(),
        HandleMixerRow<WalkBoxes>(),
    };
    // The table has static storage, so its rows stay valid after this function returns.
    RegisterAnimatedValueRows(kRows);
}

// One row stands for three types: AnimatedValueRow<float>() brings KeyframedValue<float>,
// CompressedKeys<float> and SingleValue<float>, so the 21 rows cover 63. NormalSample is declared
// again in RegisterAll.cpp and must name the same type there, or the type step and this row would
// build two different descriptions.
void RegisterPassAnimatedValues()
{
    // KeyframedValue<NormalSample> was a type step of its own: its row
    // builds the other two.
    static constexpr AnimatedValueTypeRow kRows[] = {
        AnimatedValueRow<AnimOrChore>(),
        AnimatedValueRow<bool>(),
        AnimatedValueRow<Color>(),
        AnimatedValueRow<float>(),
        AnimatedValueRow<Handle<D3DMesh>>(),
        AnimatedValueRow<Handle<Dlg>>(),
        AnimatedValueRow<Handle<Font>>(),
        AnimatedValueRow<Handle<PhonemeTable>>(),
        AnimatedValueRow<Handle<PropertySet>>(),
        AnimatedValueRow<Handle<SoundData>>(),
        AnimatedValueRow<Handle<Z6Texture>>(),
        AnimatedValueRow<int>(),
        AnimatedValueRow<PhonemeKey>(),
        AnimatedValueRow<Quaternion>(),
        AnimatedValueRow<ScriptEnum>(),
        AnimatedValueRow<String>(),
        AnimatedValueRow<PositionSample>(),
        AnimatedValueRow<NormalSample>(),
        AnimatedValueRow<Transform>(),
        AnimatedValueRow<Vector3>(),
        AnimatedValueRow<Polar>(),
    };
    // A type whose description was built earlier keeps it; the row adds what is still lacking, so
    // overlap with the type steps does no harm.
    RegisterAnimatedValueRows(kRows);
}

/*
 * Drives the first, fixed part of type registration, which fills the global list of type
 * descriptions. It works from two constant tables: kInstallers holds functions that attach
 * operation records to types, and kSteps holds type getters, where the call alone builds the
 * description. RegisterAll runs the first table, then the second, then the handle and animated
 * value tables of PassValueTypes.cpp. Nothing is returned: the results stay in the global
 * descriptions, where later steps find them. RegisterRegistrationTypes runs this before the other
 * libraries add their own types and before RegisterReachedTypes looks for what is still
 * undescribed.
 */
#include <iterator>

#include "acting/guides/StyleGuideRef.h"
#include "acting/overrides/ActingOverridablePropOwner.h"
#include "animation/chores/AnimOrChore.h"
#include "animation/chores/AnimOrChoreValueRules.h"
#include "animation/chores/Chore.h"
#include "animation/mixing/AnimationMixerRegistration.h"
#include "animvalues/arithmetic/ArithmeticOperations.h"
#include "animvalues/computed/ComputedValueOperations.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/packed/CompressedPhonemeKeys.h"
#include "animvalues/packed/CompressedQuaternionKeys2.h"
#include "animvalues/packed/CompressedTransformKeys.h"
#include "animvalues/packed/CompressedVector3Keys2.h"
#include "animvalues/packed/CompressedVertexNormalKeys.h"
#include "animvalues/packed/CompressedVertexPositionKeys.h"
#include "animvalues/pose/SkeletonPoseValue.h"
#include "animvalues/singles/SingleQuaternionValue.h"
#include "animvalues/singles/SingleVector3Value.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "dialog/elements/DialogItem.h"
#include "dlg/conditions/DlgCondition.h"
#include "dlg/ids/DlgObjIDType.h"
#include "dlg/kinds/DlgNodeCancelChoices.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/kinds/DlgNodeChore.h"
#include "dlg/kinds/DlgNodeConditional.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/kinds/DlgNodeExit.h"
#include "dlg/kinds/DlgNodeIdle.h"
#include "dlg/kinds/DlgNodeJump.h"
#include "dlg/kinds/DlgNodeLogic.h"
#include "dlg/kinds/DlgNodeMarker.h"
#include "dlg/kinds/DlgNodeNotes.h"
#include "dlg/kinds/DlgNodeParallel.h"
#include "dlg/kinds/DlgNodeScript.h"
#include "dlg/kinds/DlgNodeSequence.h"
#include "dlg/kinds/DlgNodeStart.h"
#include "dlg/kinds/DlgNodeText.h"
#include "dlg/kinds/DlgNodeWait.h"
#include "dlg/localization/LanguageRes.h"
#include "dlg/localization/LanguageResProxy.h"
#include "dlg/nodes/DlgNodeInstanceParallel.h"
#include "dlg/nodes/DlgNodeInstanceSequence.h"
#include "dlg/props/DlgObjectProps.h"
#include "dlg/resource/DlgFolder.h"
#include "localization/classic/LanguageResource.h"
#include "media/sound/AudioData.h"
#include "media/sound/SoundData.h"
#include "media/sound/SoundReverbPreset.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaScalarOperations.h"
#include "meta/TRange.h"
#include "meta/VertexSampleDescriptions.h"
#include "navigation/cameras/NavCam.h"
#include "navigation/cameras/NavCamEnumMode.h"
#include "procedural/idles/IdleSlotDefaults.h"
#include "procedural/ik/InverseKinematics.h"
#include "procedural/ik/InverseKinematicsAttach.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "procedural/lookat/ProceduralEyes.h"
#include "registration/filters/FilterArea.h"
#include "registration/filters/StringFilter.h"
#include "registration/pass/OperationInstallers.h"
#include "registration/pass/PassValueTypes.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/states/Z6RenderStateBlock.h"
#include "render/states/Z6SamplerStateBlock.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "renderobjects/meshobject/MeshObjectEnums.h"
#include "renderobjects/text/TextAlignmentType.h"
#include "resource/HandleLock.h"
#include "scene/agents/SceneAgentInfo.h"
#include "scene/lights/LightType.h"
#include "scene/Scene.h"
#include "scene/SceneDescriptions.h"
#include "services/rules/Rules.h"
#include "typedesc/movie/MovieCaptureInfo.h"

namespace {

using PositionSample = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;
using NormalSample = Z6VertexBufferSample<Z6NormalSampleData, Z6HeapAllocator>;

// Holds the sixth and eighth places of kInstallers. The loop in RegisterAll calls each entry
// without a null test, so a place with nothing to install needs a real function and not a null
// pointer. To give such a place work, replace its entry and do not add one: the table then keeps
// its fourteen places, and the installers after it keep their positions,
// RegisterAnimationMixerOperations as the seventh, for example.
void EmptyInstaller() {}

// The operation installers, in their order; each describes a type it names
// first where that type is not described yet.
constexpr void (*kInstallers[])() = {
    &RegisterScalarSerialize,          &RegisterScalarToString,
    &RegisterScalarFromString,         &RegisterAnimatableScalars,
    &RegisterScalarObjectState,        &EmptyInstaller,
    &RegisterAnimationMixerOperations, &EmptyInstaller,
    &RegisterScalarEquivalence,        &RegisterInterpolation,
    &RegisterScalarConvertFrom,        &RegisterScalarComparisons,
    &RegisterArithmeticOperations,     &RegisterPassComputedValueOperations,
};

// One step per listed type, by its getter: the getter skips a description
// already built and otherwise stores the size before the description
// routine runs. A type listed twice, or described by an installer, is a step
// that does nothing.
constexpr MetaClassDescriptionGetter kSteps[] = {
    &GetMetaClassDescription<ActingOverridablePropOwner>,
    &GetMetaClassDescription<CameraFacingTypes>,
    &GetMetaClassDescription<Chore::EnumExtentsMode>,
    &GetMetaClassDescription<Color>,
    &GetMetaClassDescription<CompressedPhonemeKeys>,
    &GetMetaClassDescription<CompressedQuaternionKeys2>,
    &GetMetaClassDescription<CompressedTransformKeys>,
    &GetMetaClassDescription<CompressedVector3Keys2>,
    &GetMetaClassDescription<CompressedVertexNormalKeys>,
    &GetMetaClassDescription<CompressedVertexPositionKeys>,
    &GetMetaClassDescription<DCArray<bool>>,
    &GetMetaClassDescription<DCArray<Color>>,
    &GetMetaClassDescription<DCArray<DCArray<String>>>,
    &GetMetaClassDescription<DCArray<float>>,
    &GetMetaClassDescription<DCArray<Handle<AnimOrChore>>>,
    &GetMetaClassDescription<DCArray<Handle<AudioData>>>,
    &GetMetaClassDescription<DCArray<Handle<SoundData>>>,
    &GetMetaClassDescription<DCArray<Handle<Chore>>>,
    &GetMetaClassDescription<DCArray<Handle<D3DMesh>>>,
    &GetMetaClassDescription<DCArray<Handle<PropertySet>>>,
    &GetMetaClassDescription<DCArray<Handle<Rules>>>,
    &GetMetaClassDescription<DCArray<Handle<Scene>>>,
    &GetMetaClassDescription<DCArray<Handle<Z6Texture>>>,
    &GetMetaClassDescription<DCArray<HandleLock<Scene>>>,
    &GetMetaClassDescription<DCArray<int>>,
    &GetMetaClassDescription<DCArray<String>>,
    &GetMetaClassDescription<DCArray<Vector3>>,
    &GetMetaClassDescription<DialogItem::EnumPlaybackMode>,
    &GetMetaClassDescription<DlgChoice>,
    &GetMetaClassDescription<DlgChoicesChildPre>,
    &GetMetaClassDescription<DlgChoicesChildPost>,
    &GetMetaClassDescription<DlgConditionalCase>,
    &GetMetaClassDescription<DlgConditionInput>,
    &GetMetaClassDescription<DlgConditionRule>,
    &GetMetaClassDescription<DlgConditionTime>,
    &GetMetaClassDescription<DlgFolderChild>,
    &GetMetaClassDescription<DlgNodeChoices>,
    &GetMetaClassDescription<DlgNodeConditional>,
    &GetMetaClassDescription<DlgNodeChore>,
    &GetMetaClassDescription<DlgNodeExchange>,
    &GetMetaClassDescription<DlgNodeExit>,
    &GetMetaClassDescription<DlgNodeIdle>,
    &GetMetaClassDescription<DlgNodeJump>,
    &GetMetaClassDescription<DlgNodeLogic>,
    &GetMetaClassDescription<DlgNodeNotes>,
    &GetMetaClassDescription<DlgObjectProps>,
    &GetMetaClassDescription<DlgNodeScript>,
    &GetMetaClassDescription<DlgNodeSequence>,
    &GetMetaClassDescription<DlgNodeSequence::Element>,
    &GetMetaClassDescription<DlgNodeParallel>,
    &GetMetaClassDescription<DlgNodeParallel::PElement>,
    &GetMetaClassDescription<DlgNodeStart>,
    &GetMetaClassDescription<DlgNodeText>,
    &GetMetaClassDescription<DlgNodeWait>,
    &GetMetaClassDescription<DlgNodeMarker>,
    &GetMetaClassDescription<DlgNodeCancelChoices>,
    &GetMetaClassDescription<DlgObjID>,
    &GetMetaClassDescription<LanguageRes>,
    &GetMetaClassDescription<LanguageResProxy>,
    &GetMetaClassDescription<Map<DlgObjID, int, DlgObjIDLess>>,
    &GetMetaClassDescription<DlgNodeInstanceSequence::ElemInstanceData>,
    &GetMetaClassDescription<DCArray<DlgNodeInstanceSequence::ElemInstanceData>>,
    &GetMetaClassDescription<DlgNodeInstanceParallel::ElemInstanceData>,
    &GetMetaClassDescription<DCArray<DlgNodeInstanceParallel::ElemInstanceData>>,
    &GetMetaClassDescription<FilterArea>,
    &GetMetaClassDescription<Handle<D3DMesh>>,
    &GetMetaClassDescription<Handle<PhonemeTable>>,
    &GetMetaClassDescription<IdleSlotDefaults>,
    &GetMetaClassDescription<InverseKinematics>,
    &GetMetaClassDescription<InverseKinematicsAttach>,
    &GetMetaClassDescription<KeyframedValue<NormalSample>>,
    &GetMetaClassDescription<KeyframedValue<Handle<Chore>>>,
    &GetMetaClassDescription<LightType>,
    &GetMetaClassDescription<Map<int, LanguageResource>>,
    &GetMetaClassDescription<Map<String, bool>>,
    &GetMetaClassDescription<Map<String, float>>,
    &GetMetaClassDescription<Map<String, int>>,
    &GetMetaClassDescription<Map<String, PhonemeTable::PhonemeEntry>>,
    &GetMetaClassDescription<Map<String, String>>,
    &GetMetaClassDescription<Map<String, StyleGuideRef>>,
    &GetMetaClassDescription<Map<Symbol, PhonemeTable::PhonemeEntry>>,
    &GetMetaClassDescription<Map<Symbol, Symbol>>,
    &GetMetaClassDescription<Map<String, DCArray<String>>>,
    &GetMetaClassDescription<Map<String, Vector3>>,
    &GetMetaClassDescription<MovieCaptureInfo>,
    &GetMetaClassDescription<NavCam::EnumMode>,
    &GetMetaClassDescription<PhonemeKey>,
    &GetMetaClassDescription<PhonemeTable>,
    &GetMetaClassDescription<Map<Symbol, PhonemeTable::PhonemeEntry>>,
    &GetMetaClassDescription<Polar>,
    &GetMetaClassDescription<Procedural_LookAt>,
    &GetMetaClassDescription<Procedural_LookAt::Constraint>,
    &GetMetaClassDescription<DCArray<Procedural_LookAt::Constraint>>,
    &GetMetaClassDescription<Procedural_LookAt_Value>,
    &GetMetaClassDescription<ProceduralEyes>,
    &GetMetaClassDescription<Rect>,
    &GetMetaClassDescription<Map<Symbol, Symbol>>,
    &GetMetaClassDescription<Set<String>>,
    &GetMetaClassDescription<SingleQuaternionValue>,
    &GetMetaClassDescription<SingleVector3Value>,
    &GetMetaClassDescription<SkeletonPoseValue>,
    &GetMetaClassDescription<SoundReverbPreset>,
    &GetMetaClassDescription<StringFilter>,
    &GetMetaClassDescription<Symbol>,
    &GetMetaClassDescription<Scene::AgentInfo>,
    &GetMetaClassDescription<TRange<float>>,
    &GetMetaClassDescription<UID::Generator>,
    &GetMetaClassDescription<UID::Owner>,
    &GetMetaClassDescription<Vector2>,
    &GetMetaClassDescription<Vector3>,
    &GetMetaClassDescription<Z6RenderStateBlock>,
    &GetMetaClassDescription<Z6SamplerStateBlock>,
    &GetMetaClassDescription<TextAlignmentType>,
    &GetMetaClassDescription<ZTestFunction>,
    &GetMetaClassDescription<Z6EffectBinaryDataHlsl_D3D>,
};

// Adding or dropping an installer stops the build until this number is changed as well. It
// includes the two EmptyInstaller places, so twelve entries name a real installer. Only the number
// is checked: two swapped entries still compile, yet the order has an effect, because the first
// installer to name an undescribed type decides when that type is described and so where it stands
// in the list of descriptions.
static_assert(std::size(kInstallers) == 14);
// Counts entries, not types: Map<Symbol, Symbol> and Map<Symbol, PhonemeTable::PhonemeEntry> each
// stand in the table twice and count twice. One more type means its header, its entry and 116
// here. A type that is merely a member or an element of a registered one can do without an entry,
// since RegisterReachedTypes describes it later; an entry settles that it is described in this
// pass, and at which point of it.
static_assert(std::size(kSteps) == 115);

} // namespace

// Once, at start-up: the installers, the type steps, then the resource
// types with their handles and the animated values. Every step tests the
// description's built mark first, so a description made before (by the
// preferences, say) keeps what its own routine gave it and its place in the
// list, and a second run builds nothing.
void MetaClassDescription::RegisterAll()
{
    // With the installers first, the basic types are described and carry their operation records
    // before any step or row runs. RegisterInterpolation, for one, asks for Vector3 and thereby
    // describes it if no earlier installer did, so the Vector3 entry near the end of kSteps finds
    // it built. Moving this loop below the next one would leave the same types registered but
    // change their order in the list, because a type takes its place when it is first described.
    for (void (*installer)() : kInstallers)
        installer();
    // The returned description is dropped, as the call is made for its effect. Two entries prepare
    // types that the closing tables name again: Handle<D3DMesh> and KeyframedValue<NormalSample>
    // are built here, and their rows later add only the rest. An entry need not follow the types
    // of its members where these are given by getter: StringFilter happens to come after
    // Set<String>, but would be described just as well before it, and FilterArea names String in
    // the same way.
    for (MetaClassDescriptionGetter step : kSteps)
        step();
    // Must stay ahead of the animated values, whose table contains handles: when the row for
    // Handle<Font> is reached, Font and its handle are described and the handle has its mixer and
    // computed values. The same holds for the handles of D3DMesh, Dlg, PropertySet, SoundData and
    // Z6Texture. Handle<PhonemeTable> is the exception, as it comes from its step in kSteps.
    RegisterPassHandleTypes();
    // Comes last because its rows build on value types from the earlier stages: Quaternion and
    // Transform are described by the installers at the latest, Color, PhonemeKey and Polar by the
    // steps at the latest. When it returns the list may still lack types that are only reached
    // through members or containers; those wait for RegisterReachedTypes, which runs after the
    // libraries' own types so that it covers theirs too.
    RegisterPassAnimatedValues();
}

/*
 * Describes navigation cameras to the reflection system and writes the default settings file of
 * their module. DescribeMetaClass lists the reflected fields by name, offset and type, while
 * CreateModuleProps fills a temporary property set with a default for each key and saves it. The
 * two are independent, but the key names written here have to match those SetAgent registers
 * callbacks for, or a setting would not reach its setter.
 */
#include <iterator>

#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "navigation/cameras/NavCam.h"
#include "scene/modules/AgentModules.h"

MetaClassDescription* NavCam::GetMetaClassDescription()
{
    // Answers with the full type even when the object is held through its Animation base.
    return ::GetMetaClassDescription<NavCam>();
}

MetaClassDescription* NavCam::DescribeMetaClass(MetaClassDescription* d)
{
    // The weak target is one pointer too, and streams carry nothing for either.
    static_assert(sizeof(WeakPointer<Agent>) == sizeof(void*));
    // Each row carries the address of a type's description function, not its result, so building
    // the table asks for no other description. Fields without a row, such as mOrbitLimitFlags and
    // mpNavController, are not reflected.
    const MetaMemberRow members[] = {
        {"mpAgent", MetaMemberOffset(&NavCam::mpAgent), 0, &::GetMetaClassDescription<Ptr<PtrBase>>},
        {"mMode", MetaMemberOffset(&NavCam::mMode), 0, &::GetMetaClassDescription<NavCamEnumMode>},
        {"mHomePos", MetaMemberOffset(&NavCam::mHomePos), 0, &::GetMetaClassDescription<Vector3>},
        {"mpTarget", MetaMemberOffset(&NavCam::mpTarget), 0, &::GetMetaClassDescription<Ptr<PtrBase>>},
        {"mTargetOffset", MetaMemberOffset(&NavCam::mTargetOffset), 0, &::GetMetaClassDescription<Vector3>},
        {"mbMoving", MetaMemberOffset(&NavCam::mbMoving), 0, &::GetMetaClassDescription<bool>},
        {"mhNavCamAnim", MetaMemberOffset(&NavCam::mhNavCamAnim), 0, &::GetMetaClassDescription<AnimOrChore>},
        {"mAnimationTime", MetaMemberOffset(&NavCam::mAnimationTime), 0, &::GetMetaClassDescription<float>},
        {"mHorizontalTriggerPercentage", MetaMemberOffset(&NavCam::mHorizontalTriggerPercentage), 0,
         &::GetMetaClassDescription<float>},
        {"mVerticalTriggerPercentage", MetaMemberOffset(&NavCam::mVerticalTriggerPercentage), 0,
         &::GetMetaClassDescription<float>},
        {"mDampenValue", MetaMemberOffset(&NavCam::mDampenValue), 0, &::GetMetaClassDescription<float>},
        {"mOrbitPos", MetaMemberOffset(&NavCam::mOrbitPos), 0, &::GetMetaClassDescription<Polar>},
        {"mOrbitMax", MetaMemberOffset(&NavCam::mOrbitMax), 0, &::GetMetaClassDescription<Polar>},
        {"mOrbitMin", MetaMemberOffset(&NavCam::mOrbitMin), 0, &::GetMetaClassDescription<Polar>},
        {"mMinMoveAmount", MetaMemberOffset(&NavCam::mMinMoveAmount), 0, &::GetMetaClassDescription<float>},
        {"mMinRotateAmount", MetaMemberOffset(&NavCam::mMinRotateAmount), 0, &::GetMetaClassDescription<float>},
        {"mbOrbitRelative", MetaMemberOffset(&NavCam::mbOrbitRelative), 0, &::GetMetaClassDescription<bool>},
    };
    // Static so the member descriptions outlive this call, unlike the local rows they are filled
    // from. The size follows the table, so a new row needs no other change.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<NavCam>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// "Interesting Agents" is read by scripts only.
void NavCam::CreateModuleProps()
{
    PropertySet props;
    // The stored type is deduced from the argument, so text has to be wrapped in String and
    // numbers need their float suffix; a bare literal would give a key of another type than its
    // callback takes.
    auto set = [&props](const char* key, const auto& value) { props.SetKeyValue(Symbol(key), value, true); };
    NavCamEnumMode mode;
    // These defaults replace the field initialisers once SetAgent has the callbacks called: the
    // trigger percentages become 0.4, not 0.25. A zero home position makes UpdateCamera use the
    // agent's own position, and the wide orbit limits leave the default offset (1, 0, 0) as it is.
    mode.mVal = NavCamEnumMode::eLookAt;
    set("NavCam - Mode", mode);
    set("NavCam - Home Position", Vector3(0.0f, 0.0f, 0.0f));
    set("NavCam - Trigger Horizontal Percentage", 0.4f);
    set("NavCam - Trigger Vertical Percentage", 0.4f);
    set("NavCam - Target Agent", String());
    set("NavCam - Target Agent Node", String("LookHere"));
    set("NavCam - Target Offset", Vector3(0.0f, 0.0f, 0.5f));
    set("NavCam - Orbit Offset", Polar(1.0f, 0.0f, 0.0f));
    set("NavCam - Orbit Min", Polar(0.0001f, -99999.0f, -99999.0f));
    set("NavCam - Orbit Max", Polar(9999.0f, 99999.0f, 99999.0f));
    set("NavCam - Animation", AnimOrChore());
    set("NavCam - Animation Time", 0.0f);
    set("NavCam - Dampen", 5.0f);
    set("NavCam - Interesting Agents", DCArray<String>());
    set("NavCam - Reset on Activate", true);
    set("NavCam - Orbit Relative", false);
    set("NavCam - Dynamic Conversation Reference Agent", String("cam_nav"));
    set("NavCam - Dynamic Conversation Distance", 2.0f);
    set("NavCam - Always Active", false);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eNavCam), props);
}

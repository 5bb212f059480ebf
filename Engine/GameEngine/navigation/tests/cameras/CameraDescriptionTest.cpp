#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraTestSupport.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"

namespace camera_test {
namespace {

template <class T>
const T& Member(const void* object, const MetaMemberDescription* member)
{
    return *reinterpret_cast<const T*>(static_cast<const char*>(object) + member->mOffset);
}

TEST_F(CameraTest, TheCameraTypeDescribesItsMembersInOrderWithTheirStartValues)
{
    MetaClassDescription* description = GetMetaClassDescription<Camera>();
    EXPECT_EQ(description->GetTypeName().ToStdString(), "Camera");
    void* object = description->New();
    ASSERT_NE(object, nullptr);
    auto* camera = static_cast<Camera*>(object);
    EXPECT_NE(dynamic_cast<NavigationCamera*>(camera), nullptr);

    std::vector<std::string> names;
    for (MetaMemberDescription* member = description->mFirstMember; member; member = member->mNext)
        names.push_back(member->mName);
    EXPECT_EQ(names, std::vector<std::string>({"mpAgent",
                                               "mHFOV",
                                               "mNearClip",
                                               "mFarClip",
                                               "mDOFNear",
                                               "mDOFFar",
                                               "mDOFNearRamp",
                                               "mDOFFarRamp",
                                               "mbDOFEnabled",
                                               "mFXColorActive",
                                               "mFXColor",
                                               "mFXColorOpacity",
                                               "mFXLevelsActive",
                                               "mFXLevelsBlack",
                                               "mFXLevelsWhite",
                                               "mFXLevelsIntensity",
                                               "mFXRadialBlurActive",
                                               "mFXRadialBlurInnerRadius",
                                               "mFXRadialBlurOuterRadius",
                                               "mFXRadialBlurIntensity",
                                               "mFXRadialBlurTint",
                                               "mFXRadialBlurTintIntensity",
                                               "mFXRadialBlurScale"}));
    const float starts[] = {-1.0f, -1.0f, -1.0f, 2.0f, 4.0f, 1.0f, 4.0f};
    MetaMemberDescription* member = description->mFirstMember;
    EXPECT_EQ(member->GetMemberTypeDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
    EXPECT_FALSE(Member<Ptr<Agent>>(object, member));
    for (float start : starts) {
        member = member->mNext;
        EXPECT_EQ(member->GetMemberTypeDescription(), GetMetaClassDescription<float>());
        EXPECT_EQ(Member<float>(object, member), start) << member->mName;
    }
    const Color black(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(Member<bool>(object, description->FindMember("mbDOFEnabled")), false);
    EXPECT_EQ(Member<Color>(object, description->FindMember("mFXColor")), black);
    EXPECT_EQ(Member<Color>(object, description->FindMember("mFXRadialBlurTint")), black);
    EXPECT_EQ(Member<float>(object, description->FindMember("mFXRadialBlurInnerRadius")), 0.0f);
    EXPECT_EQ(Member<float>(object, description->FindMember("mFXRadialBlurOuterRadius")), 1.0f);
    description->Delete(object);
}

TEST_F(CameraTest, ACopyTakesTheSettingsButNotTheSourcesPlaces)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> agent = MakeCameraAgent(scene, "cam");
    agent->GetAgentProps()->SetKeyValue(Symbol("Camera Push"), true, true);
    scene.Initialize();
    NavigationCamera* source = CameraOf(*agent);
    SetKey(*agent, "Field of View", 75.0f);
    MetaClassDescription* description = GetMetaClassDescription<Camera>();
    std::vector<char> storage(description->mSize + alignof(NavigationCamera));
    void* address = storage.data() + (alignof(NavigationCamera) -
                                      reinterpret_cast<uintptr_t>(storage.data()) % alignof(NavigationCamera));
    const int cameras = NavigationCamera::GetCameraList().GetCount();
    description->CopyConstruct(address, static_cast<Camera*>(source));
    auto* copy = static_cast<NavigationCamera*>(static_cast<Camera*>(address));
    EXPECT_EQ(NavigationCamera::GetCameraList().GetCount(), cameras + 1);
    EXPECT_EQ(copy->mHFOV, 75.0f);
    EXPECT_EQ(copy->GetAgent(), agent);
    EXPECT_FALSE(copy->mbPushed);
    EXPECT_EQ(copy->GetNode(), nullptr);
    description->Destroy(address);
    EXPECT_EQ(NavigationCamera::GetCameraList().GetCount(), cameras);
    // The source keeps its keys and its place on the scene.
    SetKey(*agent, "Field of View", 80.0f);
    EXPECT_EQ(source->mHFOV, 80.0f);
    EXPECT_EQ(scene.GetActiveCamera(), source);
}

} // namespace
} // namespace camera_test

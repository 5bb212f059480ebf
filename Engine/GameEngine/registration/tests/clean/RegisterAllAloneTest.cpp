// A program of its own: nothing is described before the test runs, so the
// pass's count and list order are those of a clean registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acting/maps/ActorAgentMapper.h"
#include "acting/overrides/ActingOverridablePropOwner.h"
#include "animation/chores/AnimOrChore.h"
#include "animvalues/PhonemeKey.h"
#include "animvalues/pose/SkeletonPose.h"
#include "animvalues/singles/SingleValue.h"
#include "core/text/DebugString.h"
#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/localization/LanguageRes.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaOperationId.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "propertyset/PropertySet.h"
#include "registration/tests/DescribedTypes.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/textures/Z6Texture.h"
#include "resource/Handle.h"

namespace {

bool HasOperation(MetaClassDescription* d, int id)
{
    for (MetaOperationDescription* o = d->mFirstOperation; o; o = o->mNext)
        if (o->mId == id)
            return true;
    return false;
}

TEST(RegisterAllAlone, BuildsThePassesDescriptionsInItsOrderOnce)
{
    ASSERT_EQ(MetaClassDescription::GetFirstDescription(), nullptr) << "something was described before the pass";

    MetaClassDescription::RegisterAll();
    const std::vector<MetaClassDescription*> list = registration_test::DescribedInOrder();
    std::string names;
    for (MetaClassDescription* d : list)
        names += std::string(d->mTypeName) + "\n";
    ASSERT_EQ(list.size(), 243u) << names;

    // The head is the last description the pass built, the tail the first.
    EXPECT_EQ(list.front(), GetMetaClassDescription<SingleValue<Polar>>());
    EXPECT_EQ(list.back(), GetMetaClassDescription<float>());
    // Step 131's 62, then step 130's 50, then steps 129 down to 15, then the
    // installers' 22.
    EXPECT_EQ(list[62], GetMetaClassDescription<Handle<WalkBoxes>>());
    EXPECT_EQ(list[111], GetMetaClassDescription<ActorAgentMapper>());
    EXPECT_EQ(list[112], GetMetaClassDescription<Z6EffectBinaryDataHlsl_D3D>());
    EXPECT_EQ(list[220], GetMetaClassDescription<ActingOverridablePropOwner>());
    EXPECT_EQ(list[221], GetMetaClassDescription<SkeletonPose>());
    EXPECT_EQ(list[229], GetMetaClassDescription<DebugString>());
    EXPECT_EQ(list[230], GetMetaClassDescription<uint64_t>());

    // The class flags the installers' descriptions carry.
    for (MetaClassDescription* d :
         {GetMetaClassDescription<float>(), GetMetaClassDescription<double>(), GetMetaClassDescription<int>(),
          GetMetaClassDescription<Vector3>(), GetMetaClassDescription<Quaternion>(), GetMetaClassDescription<Color>()})
        EXPECT_EQ(d->mFlags & ~eMetaClass_Initialized, 0x6u) << d->mTypeName;
    EXPECT_EQ(GetMetaClassDescription<String>()->mFlags & ~eMetaClass_Initialized, 0x4u);
    EXPECT_EQ(GetMetaClassDescription<AnimOrChore>()->mFlags & ~eMetaClass_Initialized, 0x4u);
    for (MetaClassDescription* d : {GetMetaClassDescription<DebugString>(), GetMetaClassDescription<Transform>(),
                                    GetMetaClassDescription<PhonemeKey>(), GetMetaClassDescription<Polar>(),
                                    GetMetaClassDescription<SkeletonPose>()})
        EXPECT_EQ(d->mFlags & ~eMetaClass_Initialized, 0u) << d->mTypeName;

    // Steps 18, 101, 104 and 124 found their types described by the mixer
    // installer: the descriptions keep its operation and their own.
    for (MetaClassDescription* d : {GetMetaClassDescription<Color>(), GetMetaClassDescription<PhonemeKey>(),
                                    GetMetaClassDescription<Polar>(), GetMetaClassDescription<Vector3>()}) {
        EXPECT_TRUE(HasOperation(d, eMetaOpCreateAnimationMixer)) << d->mTypeName;
        EXPECT_TRUE(HasOperation(d, eMetaOpCreateComputedValue)) << d->mTypeName;
    }
    // Every handle of step 130 is a built-in handle value.
    for (MetaClassDescription* d :
         {GetMetaClassDescription<Handle<WalkBoxes>>(), GetMetaClassDescription<Handle<PropertySet>>(),
          GetMetaClassDescription<Handle<AnimOrChore>>()})
        EXPECT_EQ(d->mFlags & ~eMetaClass_Initialized, 0x20004u) << d->mTypeName;

    // A second run builds nothing and moves nothing.
    MetaOperationDescription* firstOperationOfInt = GetMetaClassDescription<int>()->mFirstOperation;
    MetaClassDescription::RegisterAll();
    EXPECT_EQ(registration_test::DescribedInOrder(), list);
    EXPECT_EQ(GetMetaClassDescription<int>()->mFirstOperation, firstOperationOfInt);

    // No type of the pass was used, yet its extensions are found.
    EXPECT_EQ(MetaClassDescription::FindByExtension("d3dtx"), GetMetaClassDescription<Z6Texture>());
    EXPECT_EQ(MetaClassDescription::FindByExtension("prop"), GetMetaClassDescription<PropertySet>());
    EXPECT_EQ(MetaClassDescription::FindByExtension("lang"), GetMetaClassDescription<LanguageRes>());
    EXPECT_EQ(MetaClassDescription::FindByExtension("ptable"), GetMetaClassDescription<PhonemeTable>());

    // A type the pass does not list stays unknown until its getter runs.
    const Symbol criteria(DlgNodeCriteria::GetMetaTypeName());
    EXPECT_EQ(MetaClassDescription::FindBySymbol(criteria), nullptr);
    EXPECT_EQ(MetaClassDescription::FindByTypeName(String("DlgNodeCriteria")), nullptr);
    MetaClassDescription* built = GetMetaClassDescription<DlgNodeCriteria>();
    EXPECT_EQ(MetaClassDescription::FindBySymbol(criteria), built);

    // Step 130's resource types: the extension and the class flags each
    // description sets.
    struct Resource {
        const char* mName;
        const char* mExtension;
        uint32_t mFlags;
    };
    const Resource resources[] = {
        {"ActorAgentMapper", "aam", 0},
        {"Animation", "anm", 0},
        {"AudioData", nullptr, 0},
        {"BlendMode", nullptr, 0x8008},
        {"SoundData", nullptr, 0},
        {"Chore", "chore", 0},
        {"D3DMesh", "d3dmesh", 0x200000},
        {"DialogResource", "dlg", 0},
        {"Dlg", "dlog", 0x8},
        {"Font", "font", 0x200000},
        {"InputMapper", "imap", 0},
        {"LanguageDatabase", "langdb", 0},
        {"LanguageResource", "langres", 0},
        {"PropertySet", "prop", 0},
        {"Rule", nullptr, 0x804},
        {"Rules", "rules", 0},
        {"SaveGame", "save", 0},
        {"Scene", "scene", 0},
        {"Skeleton", "skl", 0},
        {"StyleGuide", "style", 0},
        {"StyleGuideRef", nullptr, 0},
        {"Z6EffectBinary", "z6fxb", 0x200000},
        {"Z6Texture", "d3dtx", 0x200000},
        {"VoiceData", nullptr, 0},
        {"WalkBoxes", "wbox", 0},
    };
    for (const Resource& r : resources) {
        MetaClassDescription* d = MetaClassDescription::FindByTypeName(String(r.mName));
        ASSERT_NE(d, nullptr) << r.mName;
        EXPECT_EQ(d->mFlags & ~eMetaClass_Initialized, r.mFlags) << r.mName;
        EXPECT_STREQ(d->mExtension, r.mExtension) << r.mName;
    }
}

} // namespace

/*
 * Checks that a palette takes its first-action delay range from the engine's preference set,
 * choosing the min and max keys by the phase in which the palette is active. The fixture builds a
 * GameEngine with an empty preference set, and tests fill that set before they construct or reset
 * a palette, since the values are read at that moment.
 */
#include <gtest/gtest.h>

#include <memory>

#include "acting/palettes/ActingPalette.h"
#include "filesys/tests/MountedFolderTest.h"
#include "Install/EngineInstall.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleObjectInfo.h"
#include "shell/GameEngine.h"
#include "support/ConsoleCapture.h"

namespace acting_test {
namespace {

// The first-action delay a palette takes from the engine's preferences.
class ActingPalettePrefsTest : public MountedFolderTest {
protected:
    void SetUp() override
    {
        // Types come first, because the preference set below is created through its meta class
        // description.
        RegisterEngineTypes<EngineLibrary::eActing>();
        MountFolder();
        mpEngine = std::make_unique<GameEngine>();
        auto* prefs = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        // The set is handed to the engine's object cache under a name, and the engine's handle
        // refers to it there. mpPrefs is a plain second pointer for the tests; the fixture does
        // not delete it.
        mpEngine->mhPrefs = mpEngine->mObjCache.AddObject<PropertySet>("prefs.prop", prefs);
        mpPrefs = prefs;
    }
    void TearDown() override
    {
        // The engine goes while the folder is still mounted, and the unreferenced handle records
        // are cleared last, once its handles are gone.
        mpEngine.reset();
        UnmountFolder();
        HandleObjectInfo::DeleteUnreferenced();
    }

    void SetPref(const char* key, float value) { mpPrefs->SetKeyValue<float>(Symbol(key), value, true); }

    velmora_test::ConsoleCapture mCapture;
    std::unique_ptr<GameEngine> mpEngine;
    PropertySet* mpPrefs = nullptr;
};

TEST_F(ActingPalettePrefsTest, TheDelayComesFromThePairOfThePhase)
{
    SetPref("Default min delay for first talking gesture", 0.5f);
    SetPref("Default max delay for first talking gesture", 1.5f);
    SetPref("Default max delay for first always gesture", 3.0f);
    mpPrefs->SetKeyValue<String>(Symbol("Default min delay for first listening gesture"), String("soon"), true);
    SetPref("Default max delay for first listening gesture", 2.0f);

    // The constructor already asks for the delay, so the talking pair had to be set above. It
    // gives {0.5, 1.5}.
    ActingPalette palette;
    EXPECT_EQ(palette.mFirstActionDelayRange.min, 0.5f);
    EXPECT_EQ(palette.mFirstActionDelayRange.max, 1.5f);
    // A missing key reads 0, and so does one of another type.
    palette.SetDefaultFirstActionDelay(ActingPalette::EnumActiveDuring::eAlways);
    EXPECT_EQ(palette.mFirstActionDelayRange.min, 0.0f);
    EXPECT_EQ(palette.mFirstActionDelayRange.max, 3.0f);
    palette.SetDefaultFirstActionDelay(ActingPalette::EnumActiveDuring::eListening);
    EXPECT_EQ(palette.mFirstActionDelayRange.min, 0.0f);
    EXPECT_EQ(palette.mFirstActionDelayRange.max, 2.0f);
    // 7 names no phase. The range must drop to 0 and not keep the 2.0 left by the listening pair.
    palette.SetDefaultFirstActionDelay(7);
    EXPECT_EQ(palette.mFirstActionDelayRange.max, 0.0f);
}

} // namespace
} // namespace acting_test

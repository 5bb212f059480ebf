// What the libraries above the sound system ask of its sound files:
// loading, keeping, closing and playing a sound a handle names.
#include <gtest/gtest.h>

#include <optional>

#include "containers/DCArray.h"
#include "Install/EngineInstall.h"
#include "media/sound/Sound.h"
#include "media/sound/SoundResources.h"
#include "media/tests/sound/SoundDataTestSupport.h"
#include "meta/ContainerDescriptions.h"

namespace sound_test {
namespace {

// Checks the sound operations offered by SoundResources against real tone files: loading,
// preloading, closing, and attaching a sound to a controller. The fixture starts the sound system,
// writes one 0.8 s file and then installs the media types, and it undoes this in reverse. Tests
// name the file through a handle, call the operation, and look at the flags of the SoundData or at
// the number of living sounds.
class SoundResourcesTest : public SoundDataTest {
protected:
    void SetUp() override
    {
        SoundDataTest::SetUp();
        StartSystem();
        WriteTone("step.wav", 0.8f);
        mMedia.emplace();
    }
    void TearDown() override
    {
        // Removed before the base fixture takes down what was set up before it.
        mMedia.reset();
        SoundDataTest::TearDown();
    }

    // Optional so that the install can begin after StartSystem and end inside TearDown; a plain
    // member would span the fixture's whole life.
    std::optional<EngineInstallWithTypes<EngineLibrary::eMedia, EngineLibrary::eMedia>> mMedia;
};

TEST_F(SoundResourcesTest, OnlyAHandleOfASoundThatLoadsYieldsOne)
{
    SoundResources& seam = SoundResources::Get();
    EXPECT_TRUE(seam.LoadSound(Handle<SoundData>(String("step.wav"))));
    EXPECT_FALSE(seam.LoadSound(Handle<SoundData>(String("missing.wav"))));
    // A handle that names nothing is refused just like one whose file is missing.
    EXPECT_FALSE(seam.LoadSound(HandleBase()));
    EXPECT_FALSE(seam.PreloadSound(Handle<SoundData>(String("missing.wav"))));
    EXPECT_EQ(seam.GetSoundDataHandleArrayDescription(), GetMetaClassDescription<DCArray<Handle<SoundData>>>());
}

TEST_F(SoundResourcesTest, APreloadedSoundIsAnOpenSampleAndClosesAgain)
{
    SoundData* data = Data("step.wav");
    ASSERT_NE(data, nullptr);
    // Set beforehand so that the preload has something to undo: it must clear the streaming
    // request and mark the data as a sample.
    data->mFlags |= SoundData::eForceStream;
    // The back of mData is the handle of the sound that Data has just returned.
    ASSERT_TRUE(SoundResources::Get().PreloadSound(mData.back()));
    EXPECT_TRUE(data->mFlags & SoundData::eSample);
    EXPECT_FALSE(data->mFlags & SoundData::eForceStream);
    EXPECT_TRUE(data->HasImpl());
    SoundResources::Get().CloseSound(mData.back());
    EXPECT_FALSE(data->HasImpl());
}

TEST_F(SoundResourcesTest, ASoundAttachedToAControllerPlaysWithItAndGoesWithIt)
{
    Ptr<PlaybackController> controller(PlaybackController::Create());
    // Counts are compared with this one, so sounds that exist already do not matter.
    const int before = Sound::GetCount();
    ASSERT_TRUE(SoundResources::Get().AttachSoundToController(Handle<SoundData>(String("step.wav")), *controller));
    ASSERT_EQ(Sound::GetCount(), before + 1);
    // The new sound is found at the head of the list, which is why the count is asserted first.
    Sound* sound = Sound::GetFirst();
    EXPECT_EQ(sound->GetController(), controller.get());
    EXPECT_NEAR(SoundResources::Get().GetSoundLength(Handle<SoundData>(String("step.wav"))), 0.8f, 0.01f);
    // A failed attach must leave no half-made sound behind on the controller.
    EXPECT_FALSE(SoundResources::Get().AttachSoundToController(Handle<SoundData>(String("missing.wav")), *controller));
    EXPECT_EQ(Sound::GetCount(), before + 1);
    controller->Complete();
    // The test's own reference has to go before DeleteUnreferenced can delete the controller, and
    // the sound with it.
    controller.reset();
    PlaybackController::DeleteUnreferenced();
    EXPECT_EQ(Sound::GetCount(), before);
}

} // namespace
} // namespace sound_test

// What the libraries below the sound system ask of it through SoundSeam:
// loading, keeping, closing and playing a sound a handle names.
#include <gtest/gtest.h>

#include <optional>

#include "containers/DCArray.h"
#include "Install/EngineInstall.h"
#include "media/sound/Sound.h"
#include "media/tests/sound/SoundDataTestSupport.h"
#include "meta/ContainerDescriptions.h"
#include "shell/seams/SoundSeam.h"

namespace sound_test {
namespace {

// Puts the same questions through SoundSeam, the interface in the shell, without including the
// header of SoundResources. The fixture brings up the sound system, writes a 0.8 s tone and
// installs the media types last, so they are there before a test asks for the seam. The tests then
// follow one sound from its handle to an open sample, or to a controller that owns its life.
class SoundSeamOperationsTest : public SoundDataTest {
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
        // Goes first, the reverse of SetUp, while the sound system is still as it was when the
        // types were installed.
        mMedia.reset();
        SoundDataTest::TearDown();
    }

    // Filled by emplace in SetUp and emptied in TearDown, which ties the install to the running
    // test and not to the fixture object's construction.
    std::optional<EngineInstallWithTypes<EngineLibrary::eMedia, EngineLibrary::eMedia>> mMedia;
};

TEST_F(SoundSeamOperationsTest, OnlyAHandleOfASoundThatLoadsYieldsOne)
{
    SoundSeam& seam = SoundSeam::Get();
    EXPECT_TRUE(seam.LoadSound(Handle<SoundData>(String("step.wav"))));
    EXPECT_FALSE(seam.LoadSound(Handle<SoundData>(String("missing.wav"))));
    // An empty handle has no file name to look up, and the answer is false, not a failure of the
    // call.
    EXPECT_FALSE(seam.LoadSound(HandleBase()));
    EXPECT_FALSE(seam.PreloadSound(Handle<SoundData>(String("missing.wav"))));
    // Code that knows just the seam gets the type description of an array of sound handles from
    // here, so it must be the very one the type itself gives.
    EXPECT_EQ(seam.GetSoundDataHandleArrayDescription(), GetMetaClassDescription<DCArray<Handle<SoundData>>>());
}

TEST_F(SoundSeamOperationsTest, APreloadedSoundIsAnOpenSampleAndClosesAgain)
{
    SoundData* data = Data("step.wav");
    ASSERT_NE(data, nullptr);
    // The preload has to overrule this flag: data asked to stream must come out as an open sample.
    data->mFlags |= SoundData::eForceStream;
    ASSERT_TRUE(SoundSeam::Get().PreloadSound(mData.back()));
    EXPECT_TRUE(data->mFlags & SoundData::eSample);
    EXPECT_FALSE(data->mFlags & SoundData::eForceStream);
    EXPECT_TRUE(data->HasImpl());
    SoundSeam::Get().CloseSound(mData.back());
    // Closing drops the implementation but not the SoundData, which the test can still look at.
    EXPECT_FALSE(data->HasImpl());
}

TEST_F(SoundSeamOperationsTest, ASoundAttachedToAControllerPlaysWithItAndGoesWithIt)
{
    Ptr<PlaybackController> controller(PlaybackController::Create());
    // Taken before the attach, so the checks measure the change and not a fixed number of sounds.
    const int before = Sound::GetCount();
    ASSERT_TRUE(SoundSeam::Get().AttachSoundToController(Handle<SoundData>(String("step.wav")), *controller));
    ASSERT_EQ(Sound::GetCount(), before + 1);
    // Depends on the new sound being first in the list; the count above proves that there is one.
    Sound* sound = Sound::GetFirst();
    EXPECT_EQ(sound->GetController(), controller.get());
    EXPECT_NEAR(SoundSeam::Get().GetSoundLength(Handle<SoundData>(String("step.wav"))), 0.8f, 0.01f);
    // The controller already carries a sound here, and the failed attach must neither add one nor
    // take that one away.
    EXPECT_FALSE(SoundSeam::Get().AttachSoundToController(Handle<SoundData>(String("missing.wav")), *controller));
    EXPECT_EQ(Sound::GetCount(), before + 1);
    controller->Complete();
    // Completing alone is not enough: the reference is dropped and the unreferenced controllers
    // are deleted before the count falls back.
    controller.reset();
    PlaybackController::DeleteUnreferenced();
    EXPECT_EQ(Sound::GetCount(), before);
}

} // namespace
} // namespace sound_test

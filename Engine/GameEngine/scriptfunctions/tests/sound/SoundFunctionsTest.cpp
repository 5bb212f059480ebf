// What the sound functions attach to their controllers, which scripts cannot
// see: one Sound per call, under the empty name for the sound group and a
// name of its own for the audio and voice group, and the pitch that only the
// sound group's Sound takes.

#include <set>
#include <string>

#include "animation/controllers/PlaybackController.h"
#include "Install/EngineInstall.h"
#include "media/sound/Sound.h"
#include "media/sound/SoundData.h"
#include "render/device/ScopedTestDevice.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace {

class SoundFunctionsTest : public scriptfunctions_test::ScriptFunctionTest {
protected:
    ScopedTestDevice mTestDevice;
    EngineInstallWithTypes<EngineLibrary::eMedia> mMediaInstall;

    void TearDown() override
    {
        Run("a, b, s, v = nil, nil, nil, nil");
        for (PlaybackController* c = PlaybackController::GetFirst(); c; c = PlaybackController::GetNext(c))
            c->Complete();
        PlaybackController::DeleteUnreferenced();
        scriptfunctions_test::ScriptFunctionTest::TearDown();
    }

    // A sound resource in the cache under `name`, its length known.
    void AddSound(const char* name)
    {
        auto* data = static_cast<SoundData*>(GetMetaClassDescription<SoundData>()->New());
        data->mName = name;
        mpEngine->mObjCache.AddObject<SoundData>(String(name), data);
    }

    // The controller a global of the script holds.
    PlaybackController* Global(const char* name)
    {
        lua_getfield(L(), LUA_GLOBALSINDEX, name);
        const Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L(), -1, true);
        lua_pop(L(), 1);
        return object ? static_cast<PlaybackController*>(object->GetObject()) : nullptr;
    }

    // The one entry of a controller's object data, which must be a Sound.
    static const ObjOwner::ObjData* SoundEntry(PlaybackController* controller)
    {
        if (!controller || controller->GetObjDataCount() != 1)
            return nullptr;
        const ObjOwner::ObjData* entry = controller->GetFirstObjData();
        return entry->mpObjDescription == GetMetaClassDescription<Sound>() ? entry : nullptr;
    }
};

TEST_F(SoundFunctionsTest, EachCallOwnsOneSoundNamedByItsGroupAndOnlyTheSoundGroupTakesAPitch)
{
    AddSound("tune.aud");
    AddSound("beep.wav");
    AddSound("line.vox");
    const int before = Sound::GetCount();
    ASSERT_TRUE(Start("a = AudioPlay('tune')\n"
                      "b = AudioPlay('tune')\n"
                      "s = SoundPlay('beep')\n"
                      "v = VoicePlay('line', 1, true)\n"
                      "SoundSetPitch(a, 2)\n"
                      "SoundSetPitch(v, 2)\n"
                      "SoundSetPitch(s, 1.5)"));
    EXPECT_EQ(Sound::GetCount(), before + 4);

    const ObjOwner::ObjData* a = SoundEntry(Global("a"));
    const ObjOwner::ObjData* b = SoundEntry(Global("b"));
    const ObjOwner::ObjData* s = SoundEntry(Global("s"));
    const ObjOwner::ObjData* v = SoundEntry(Global("v"));
    ASSERT_TRUE(a && b && s && v);
    EXPECT_NE(Global("a"), Global("b"));
    EXPECT_NE(a->mpObj, b->mpObj);
    // One name per sound, none of them the sound group's empty one.
    const std::set<Symbol> names = {a->mName, b->mName, v->mName};
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names.count(Symbol()), 0u);
    EXPECT_EQ(s->mName, Symbol());

    EXPECT_FLOAT_EQ(static_cast<Sound*>(s->mpObj)->GetPitch(), 1.5f);
    EXPECT_FLOAT_EQ(static_cast<Sound*>(a->mpObj)->GetPitch(), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<Sound*>(v->mpObj)->GetPitch(), 1.0f);
    EXPECT_EQ(static_cast<Sound*>(a->mpObj)->GetController(), Global("a"));

    // The voice flag marks the voice controller; the others play on sfx.
    EXPECT_NE(Global("v")->mFlags & PlaybackController::eVoice, 0u);
    EXPECT_EQ(Global("s")->mFlags & PlaybackController::eVoice, 0u);
}

} // namespace

// Sounds played from scripts without a chore. The sound group names its
// Sound with the empty symbol (SoundSetPitch finds it there); the audio and
// voice group gives each its own serial name, out of the pitch's reach.

#include "scriptfunctions/sound/SoundFunctions.h"

#include <memory>

#include "animation/controllers/PlaybackController.h"
#include "lua.h"
#include "media/sound/Sound.h"
#include "media/sound/SoundData.h"
#include "media/sound/VoiceData.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "resource/ResourceName.h"
#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/controller/ControllerFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

enum class Group { eSound, eAudio, eVoice };

// What a call asks for, read before the stack is emptied.
struct SoundRequest {
    Handle<SoundData> mhData;
    float mVolume = 1.0f;
    float mFadeIn = 0.0f;
    bool mbVoice = false;
    Ptr<Scene> mpScene;
};

SoundRequest ReadRequest(const ScriptFunctionFrame& frame, Group group)
{
    lua_State* L = frame.L();
    SoundRequest request;
    switch (group) {
    case Group::eSound:
        request.mhData = GetHandleFromLuaArg<SoundData>(L, 1, "wav");
        // Anything but a number keeps the default.
        if (frame.IsNumber(2))
            request.mVolume = frame.StoredNumber(2, ScriptNumbers::kFraction);
        if (frame.IsNumber(3))
            request.mFadeIn = frame.StoredNumber(3, ScriptNumbers::kAny);
        request.mpScene = frame.Has(4) && !lua_isnil(L, 4) ? GetSceneFromLuaArg(L, 4) : Scene::GetBottomScene();
        break;
    case Group::eAudio:
        request.mhData = GetHandleFromLuaArg<SoundData>(L, 1, "aud");
        request.mVolume = frame.StoredNumber(2, ScriptNumbers::kFraction, 1.0f);
        request.mFadeIn = frame.StoredNumber(3, ScriptNumbers::kAny, 0.0f);
        break;
    case Group::eVoice:
        request.mhData = GetHandleFromLuaArg<SoundData>(L, 1, "vox");
        request.mVolume = frame.StoredNumber(2, ScriptNumbers::kFraction, 1.0f);
        request.mbVoice = frame.Bool(3);
        break;
    }
    return request;
}

// Reads the call, empties the stack and starts the sound on a new
// controller; empty when the sound cannot be loaded.
Ptr<PlaybackController> StartSound(const ScriptFunctionFrame& frame, Group group)
{
    SoundRequest request = ReadRequest(frame, group);
    frame.Clear();
    SoundData* data = frame.Refused() ? nullptr : request.mhData.GetObject();
    if (!data)
        return {};
    Ptr<PlaybackController> controller(PlaybackController::Create());
    auto* sound = static_cast<Sound*>(GetMetaClassDescription<Sound>()->New());
    if (!controller || !sound) {
        if (sound)
            GetMetaClassDescription<Sound>()->Delete(sound);
        return {};
    }
    if (request.mbVoice)
        controller->mFlags |= PlaybackController::eVoice;
    controller->SetLength(data->GetLength());
    controller->SetName(Symbol(request.mhData.GetObjectName()));
    controller->SetContribution(request.mVolume);
    if (group == Group::eSound)
        controller->SetScene(request.mpScene.get());
    sound->SetSoundData(request.mhData);
    sound->SetPlaybackController(controller);
    if (request.mFadeIn == 0.0f)
        controller->Play();
    else
        controller->FadeIn(request.mFadeIn, PlaybackController::eFadeLinear);
    // The controller owns the sound from here: deleting it deletes the sound.
    Sound* attached = group == Group::eSound ? controller->AddObjData<Sound>(Symbol(), sound)
                                             : controller->AddObjDataAnonymous<Sound>(sound);
    if (!attached) {
        GetMetaClassDescription<Sound>()->Delete(sound);
        controller->End();
        return {};
    }
    return controller;
}

int PlayAndReturn(lua_State* L, Group group)
{
    ScriptFunctionFrame frame(L);
    const Ptr<PlaybackController> controller = StartSound(frame, group);
    PushControllerToLua(L, controller.get());
    return frame.Return();
}

int PlayAndWait(lua_State* L, Group group)
{
    ScriptFunctionFrame frame(L);
    const Ptr<PlaybackController> controller = StartSound(frame, group);
    return SleepOnControllerAndYield(frame, controller.get());
}

} // namespace

int SoundPlay(lua_State* L)
{
    return PlayAndReturn(L, Group::eSound);
}

int SoundPlayNoReturn(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    StartSound(frame, Group::eSound);
    return frame.Return();
}

int SoundPlayAndWait(lua_State* L)
{
    return PlayAndWait(L, Group::eSound);
}

int SoundSetPitch(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    const float pitch = frame.StoredNumber(2, ScriptNumbers::kAny);
    frame.Clear();
    if (Sound* sound = controller && !frame.Refused() ? controller->GetObjData<Sound>(Symbol(), false) : nullptr)
        sound->SetPitch(pitch);
    return frame.Return();
}

int AudioPlay(lua_State* L)
{
    return PlayAndReturn(L, Group::eAudio);
}

int AudioPlayAndWait(lua_State* L)
{
    return PlayAndWait(L, Group::eAudio);
}

int VoicePlay(lua_State* L)
{
    return PlayAndReturn(L, Group::eVoice);
}

int VoicePlayAndWait(lua_State* L)
{
    return PlayAndWait(L, Group::eVoice);
}

int GetVoiceLength(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // The cache keeps one record a name, and "line.vox" is the sound that
    // VoicePlay plays: asking its length first must not make the record a
    // VoiceData, which no sound could use. So the header is read on its own
    // unless a voice record of that name exists already.
    String name;
    Ptr<HandleObjectInfo> record;
    if (lua_isstring(L, 1)) {
        name = frame.Text(1);
        if (ObjCacheMgr* cache = ObjCacheMgr::GetGlobal())
            record = Ptr<HandleObjectInfo>(cache->FindObject(name));
    } else {
        record = ScriptManager::GetHandleObjectInfoFromLuaArg(L, 1);
        if (record)
            name = record->mObjectName;
    }
    frame.Clear();
    float length = 0.0f;
    if (record && record->mpObjectDescription == GetMetaClassDescription<VoiceData>()) {
        if (const VoiceData* voice = Handle<VoiceData>(record.get()).GetObject())
            length = voice->mLength;
    } else if (IsResourceName(name)) {
        // Only a plain file name is looked for in the game's folders.
        const char* error = nullptr;
        if (const std::unique_ptr<VoiceData> voice = VoiceData::Load(name, &error))
            length = voice->mLength;
    }
    lua_pushnumber(L, length);
    return frame.Return();
}

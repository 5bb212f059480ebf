#pragma once

struct lua_State;

// The sound group and the audio and voice group, published in these orders
// by SoundFunctionRegistration.cpp. Each play function makes a new controller
// that owns one new Sound of the resource; scripts drive it with the
// controller functions.
int SoundPlay(lua_State* L);
int SoundPlayNoReturn(lua_State* L);
int SoundPlayAndWait(lua_State* L);
int SoundSetPitch(lua_State* L);

int AudioPlay(lua_State* L);
int AudioPlayAndWait(lua_State* L);
int VoicePlay(lua_State* L);
int VoicePlayAndWait(lua_State* L);
int GetVoiceLength(lua_State* L);

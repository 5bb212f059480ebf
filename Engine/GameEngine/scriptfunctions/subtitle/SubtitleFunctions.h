#pragma once

struct lua_State;

// The subtitle group: a subtitle is named by its id (a number, truncated
// toward zero); an id no subtitle has gives "", 0, nil or nothing, and no
// function prints anything.
int SubtitleGetText(lua_State* L);
int SubtitleGetTextComments(lua_State* L);
int SubtitleGetPrefix(lua_State* L);
int SubtitleGetAgentName(lua_State* L);
int SubtitleGetLangResID(lua_State* L);
int SubtitleGetDlgInstanceID(lua_State* L);
int SubtitleGetController(lua_State* L);
int SubtitleGetContribution(lua_State* L);
int SubtitleGetLength(lua_State* L);
int SubtitleAdvanceToEnd(lua_State* L);
int AdvanceActiveSubtitles(lua_State* L);
int SubtitleBindDisplayAgent(lua_State* L);
int SubtitleUnbindDisplayAgent(lua_State* L);
int SubtitleSetCreateCallback(lua_State* L);
int SubtitleSetDestroyCallback(lua_State* L);
int SubtitleSetBeginSequenceCallback(lua_State* L);
int SubtitleSetEndSequenceCallback(lua_State* L);

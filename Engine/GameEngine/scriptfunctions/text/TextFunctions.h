#pragma once

struct lua_State;

// The text group, published in this order by TextFunctionRegistration.cpp.
// Argument 1 is the agent. Its appearance lives in its property set's "Text
// ..." keys, which its text module follows (TextPropertyFunctions.cpp);
// layout, pages and the reveal's controller are asked of its text object,
// which these functions never make (TextLayoutFunctions.cpp). A missing
// agent or text object gives the stated default and changes nothing.
int TextSet(lua_State* L);
int TextGet(lua_State* L);
int TextSetFont(lua_State* L);
int TextSetColor(lua_State* L);
int TextEnableBackground(lua_State* L);
int TextSetBackgroundColor(lua_State* L);
int TextGetBackgroundColor(lua_State* L);
int TextSetKerning(lua_State* L);
int TextSetScale(lua_State* L);
int TextSetWidth(lua_State* L);
int TextSetMinWidth(lua_State* L);
int TextGetMinWidth(lua_State* L);
int TextGetWidth(lua_State* L);
int TextGetHeight(lua_State* L);
int TextGetLineHeight(lua_State* L);
int TextGetNumLines(lua_State* L);
int TextGetLines(lua_State* L);
int TextGetNumPages(lua_State* L);
int TextGetCurPage(lua_State* L);
int TextSetCurPage(lua_State* L);
int TextAdvancePage(lua_State* L);
int TextSetPlaybackController(lua_State* L);
int TextCreatePlaybackController(lua_State* L);
int TextRenderEmptyChars(lua_State* L);
int TextRefreshRenderedText(lua_State* L);

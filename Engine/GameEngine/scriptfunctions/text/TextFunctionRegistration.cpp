// The text group in its published order: each entry goes to the head of its
// group, so one file keeps them in the order they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/text/TextFunctions.h"

namespace {

// Ties the text functions to the names scripts call them by, as a side effect of building static
// objects. C++ builds the statics of one file from top to bottom, so the group reference is bound
// before the first entry uses it, and each entry then joins the group through its constructor.
// Between separate files that order is not fixed by the language, so spreading the entries out
// would leave their order to the build. A line's place here therefore matters as much as its
// content.
ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupText);

// Built first, so it ends up behind the entries below: once the next line has run, the list starts
// TextGet, TextSet.
ScriptBindingEntry sTextSet(sGroup, &TextSet, "TextSet");
ScriptBindingEntry sTextGet(sGroup, &TextGet, "TextGet");
ScriptBindingEntry sTextSetFont(sGroup, &TextSetFont, "TextSetFont");
ScriptBindingEntry sTextSetColor(sGroup, &TextSetColor, "TextSetColor");
ScriptBindingEntry sTextEnableBackground(sGroup, &TextEnableBackground, "TextEnableBackground");
ScriptBindingEntry sTextSetBackgroundColor(sGroup, &TextSetBackgroundColor, "TextSetBackgroundColor");
ScriptBindingEntry sTextGetBackgroundColor(sGroup, &TextGetBackgroundColor, "TextGetBackgroundColor");
ScriptBindingEntry sTextSetKerning(sGroup, &TextSetKerning, "TextSetKerning");
ScriptBindingEntry sTextSetScale(sGroup, &TextSetScale, "TextSetScale");
ScriptBindingEntry sTextSetWidth(sGroup, &TextSetWidth, "TextSetWidth");
ScriptBindingEntry sTextSetMinWidth(sGroup, &TextSetMinWidth, "TextSetMinWidth");
ScriptBindingEntry sTextGetMinWidth(sGroup, &TextGetMinWidth, "TextGetMinWidth");
ScriptBindingEntry sTextGetWidth(sGroup, &TextGetWidth, "TextGetWidth");
ScriptBindingEntry sTextGetHeight(sGroup, &TextGetHeight, "TextGetHeight");
ScriptBindingEntry sTextGetLineHeight(sGroup, &TextGetLineHeight, "TextGetLineHeight");
ScriptBindingEntry sTextGetNumLines(sGroup, &TextGetNumLines, "TextGetNumLines");
ScriptBindingEntry sTextGetLines(sGroup, &TextGetLines, "TextGetLines");
ScriptBindingEntry sTextGetNumPages(sGroup, &TextGetNumPages, "TextGetNumPages");
ScriptBindingEntry sTextGetCurPage(sGroup, &TextGetCurPage, "TextGetCurPage");
ScriptBindingEntry sTextSetCurPage(sGroup, &TextSetCurPage, "TextSetCurPage");
ScriptBindingEntry sTextAdvancePage(sGroup, &TextAdvancePage, "TextAdvancePage");
ScriptBindingEntry sTextSetPlaybackController(sGroup, &TextSetPlaybackController, "TextSetPlaybackController");
ScriptBindingEntry sTextCreatePlaybackController(sGroup, &TextCreatePlaybackController, "TextCreatePlaybackController");
ScriptBindingEntry sTextRenderEmptyChars(sGroup, &TextRenderEmptyChars, "TextRenderEmptyChars");
// Built last, so it stands ahead of the entries above; one added after it would take that place.
ScriptBindingEntry sTextRefreshRenderedText(sGroup, &TextRefreshRenderedText, "TextRefreshRenderedText");

} // namespace

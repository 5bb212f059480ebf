-- scripttest: --frames 60
-- The text functions on a board with a text object and a font, a door with
-- a text object and no font, a crate without a text object and an agent
-- that is not there: the keys, sizes, lines and pages, page turns in and
-- out of range, the reveal's controller moved to the end of each page, a
-- controller of the wrong type, and the two switches.
local function n(x)
    if math.abs(x) < 0.0005 then x = 0 end
    return string.format("%.3f", x)
end
local function show(what, ...)
    local parts = {}
    for i = 1, select('#', ...) do
        local v = select(i, ...)
        if type(v) == "string" then
            v = '"' .. string.gsub(v, "\n", "|") .. '"'
        elseif type(v) == "table" and v.r ~= nil then
            v = n(v.r) .. " " .. n(v.g) .. " " .. n(v.b) .. " " .. n(v.a)
        elseif type(v) == "table" then
            local lines = {}
            for k, line in ipairs(v) do lines[k] = string.gsub(line, "\n", "|") end
            v = "{" .. table.concat(lines, ", ") .. "}"
        end
        parts[i] = tostring(v)
    end
    local count = select('#', ...)
    print(what .. ": " .. count .. " results" .. (count > 0 and " " .. table.concat(parts, " ") or ""))
end

function Opened() end
SceneOpen("board", "Opened")
Yield()

print("-- the keys")
show("the board's words", TextGet("Board"))
TextSet("Board", "one\ntwo\nthree\nfour\nfive")
show("set", TextGet("Board"))
show("the door's words", TextGet("Door"))
show("the crate's words", TextGet("Crate"))
show("nobody's words", TextGet("nobody"))
show("the board's panel, from the module", TextGetBackgroundColor("Board"))
TextSetBackgroundColor("Board", {r = 0, g = 0.25, b = 1, a = 0.5})
show("set", TextGetBackgroundColor("Board"))
show("the door's panel is still the module's", TextGetBackgroundColor("Door"))
show("the crate's panel", TextGetBackgroundColor("Crate"))
show("the board's least width", TextGetMinWidth("Board"))
TextSetMinWidth("Board", 3)
show("set", TextGetMinWidth("Board"))
TextSetMinWidth("Board", 1e31)
show("a width too large changes nothing", TextGetMinWidth("Board"))
show("nobody's least width", TextGetMinWidth("nobody"))
TextSetColor("Board", {r = 1, g = 1, b = 0, a = 1})
TextEnableBackground("Board", true)
TextSetScale("Board", 2)
Yield()

print("-- sizes and lines")
local line = TextGetLineHeight("Board")
print("a line has a height: " .. tostring(line > 0))
print("the door has no font: " .. n(TextGetLineHeight("Door")))
-- A height counts the breaks within a page (two lines here): one line is
-- one line high, and each further line takes one off.
print("one line is one line high: " .. n(TextGetHeight("Board", "one line") / line))
print("the empty text measures the board's own: " .. tostring(TextGetWidth("Board", "") == TextGetWidth("Board")))
print("and so does no text: " .. tostring(TextGetHeight("Board", "") == TextGetHeight("Board")))
print("the board's five lines are as high as its first page: " .. n(TextGetHeight("Board") / line))
print("the width is the first line's: " .. tostring(TextGetWidth("Board") == TextGetWidth("Board", "one")))
print("two lines are none: " .. n(TextGetHeight("Board", "a\nb") / line))
show("lines", TextGetNumLines("Board"))
show("lines of a text given", TextGetNumLines("Board", "a\nb"))
show("lines of the empty text", TextGetNumLines("Board", ""))
show("the lines", TextGetLines("Board"))
show("the lines of a text given", TextGetLines("Board", "x\ny"))
local wide = TextGetWidth("Board", "one two three four")
TextSetKerning("Board", 2)
Yield()
print("wider letters: " .. tostring(TextGetWidth("Board", "one two three four") > wide))
TextSetKerning("Board", 1)
TextSetWidth("Board", 0.5)
Yield()
print("words wrap in a narrow box: " .. tostring(TextGetNumLines("Board", "one two three four") > 1))
TextSetWidth("Board", 0)
TextSetFont("Board", "missing.font")
Yield()
print("a font that does not load leaves the board's: " .. tostring(TextGetLineHeight("Board") == line))
TextSetFont("Door", "board.font")
Yield()
print("the door takes the board's font: " .. tostring(TextGetLineHeight("Door") == line))

print("-- pages of two lines")
show("pages", TextGetNumPages("Board"))
TextSetCurPage("Board", 0)
show("the first page", TextGetCurPage("Board"))
TextSetCurPage("Board", 2)
show("to the last page", TextGetCurPage("Board"))
TextSetCurPage("Board", 3)
show("to the number of pages", TextGetCurPage("Board"))
TextSetCurPage("Board", -1)
show("to -1", TextGetCurPage("Board"))
TextSetCurPage("Board", 0 / 0)
show("to no number", TextGetCurPage("Board"))
TextSetCurPage("Board", 1)
show("to the middle page", TextGetCurPage("Board"))
show("advanced without a controller", TextAdvancePage("Board"))

print("-- controllers")
local door = TextCreatePlaybackController("Door")
show("the door's controller is found by its name", ControllerFind("ScriptTextPBC_Door") == door)
show("  its length", ControllerGetLength(door))
show("the crate's", TextCreatePlaybackController("Crate"))
show("nobody's", TextCreatePlaybackController("nobody"))
TextSetPlaybackController("Board", SceneGetBottomScene())
show("a scene is no controller", TextAdvancePage("Board"))
TextSetPlaybackController("Board", door)
ControllerSetLength(door, 10)
TextSetCurPage("Board", 0)
-- The pages start at characters 0, 8 and 19 of 23; each advance shows the
-- page the reveal has reached and moves the controller to where it ends:
-- 10 x 8 / 23, 10 x 19 / 23, then the end.
for i = 1, 4 do
    local advanced = TextAdvancePage("Board")
    print("advance " .. i .. ": " .. tostring(advanced) .. ", page " .. TextGetCurPage("Board") .. ", time " ..
          n(ControllerGetTime(door)))
end

print("-- without a text object")
show("width", TextGetWidth("Crate", "x"))
show("height", TextGetHeight("Crate"))
show("line height", TextGetLineHeight("nobody"))
show("lines", TextGetNumLines("Crate"))
show("the lines", TextGetLines("Crate"))
show("nobody's lines", TextGetLines("nobody", "x"))
show("pages", TextGetNumPages("Crate"))
show("the page", TextGetCurPage("nobody"))
show("advanced", TextAdvancePage("Crate"))

print("-- the switches")
show("render empty characters", TextRenderEmptyChars(true))
show("lay every text out again", TextRefreshRenderedText())
TextRenderEmptyChars(false)
EngineQuit()

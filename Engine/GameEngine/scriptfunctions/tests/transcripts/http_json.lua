-- JSON both ways, and requests that are refused before they reach the
-- network: each waiting call resumes with exactly one value, nil, and an
-- asynchronous callback gets nothing (nil); each refusal has its one line.
local function Flat(text)
    return (string.gsub(text, "[\n\t]", ""))
end

print(Flat(HttpToJson({ 1, "two %s", { a = true } })))
print(Flat(HttpToJson({ [1] = "a", [3] = "c" })))
local t = HttpParseJson('{"k": [1, null, 3], "10": "ten", "s": "50% off"}')
print(#t.k .. " " .. t.k[2] .. " " .. t[10] .. " " .. t.s)
print(HttpParseJson(""))
print(HttpParseJson("[1, }"))

local function Count(...)
    return select("#", ...), ...
end
local n, body = Count(HttpGetAndWait("file:///etc/hostname"))
print("get: " .. n .. " " .. tostring(body))
n, body = Count(HttpPostAndWait("ftp://127.0.0.1/", "body", 1))
print("post: " .. n .. " " .. tostring(body))

function OnDone(...)
    print("callback: " .. select("#", ...) .. " " .. type((...)))
    gDone = true
end
HttpPostAsync("gopher://127.0.0.1/", "OnDone", 3, "body")
while not gDone do
    coroutine.yield()
end
EngineQuit()

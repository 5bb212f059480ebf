-- With the post-update call on, "EnginePostUpdate" runs once a frame after
-- the script update; switched off, it no longer runs.
function EnginePostUpdate()
    print("post update in frame " .. GetFrameNumber())
end

SetDoPostUpdateScriptCall(true)
coroutine.yield()
print("script update in frame " .. GetFrameNumber())
coroutine.yield()
-- Off before frame 2's post-update step.
SetDoPostUpdateScriptCall(false)
coroutine.yield()
print("script update in frame " .. GetFrameNumber())
EngineQuit()

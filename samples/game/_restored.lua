-- The start of a restored save of the sample game (the save names this
-- script; a first start runs _boot.lua). The hall opens again; the save has
-- put the crate back where it stood when it was saved.

function Hall()
    SceneCaptureAgentInfo("Hall", "Crate", 1)
    local p = SceneGetAgentSceneProps("Hall", "Crate")["Scene: Start Position"]
    print(string.format("Sample game: restored, the hall is open again with the crate at (%.2f %.2f %.2f).", p.x,
                        p.y, p.z))
    print("Sample game: quitting.")
    EngineQuit()
end

RenderSetCurQualityLevel(9)
RenderSetFXShadowsRenderingQuality(2)
SceneOpen("Hall")

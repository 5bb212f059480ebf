-- The render settings a game chooses at start, read back as the engine keeps
-- them: device creation leaves quality level 5, the game asks for the best.
print("quality " .. RenderGetCurQualityLevel() .. ", gamma " .. RenderGetGamma())
print("best quality: " .. tostring(RenderSetCurQualityLevel(9)) .. ", quality " .. RenderGetCurQualityLevel())
RenderSetFXShadowsRenderingQuality(2)
RenderSetGamma(0.75)
print("gamma " .. RenderGetGamma() .. ", rendering " .. tostring(RenderIsRendering()))
RenderEnable(false)
print("off: rendering " .. tostring(RenderIsRendering()))
RenderEnable(true)
-- A setting that is not a number is refused with one line.
RenderSetCurQualityLevel("best")
print("quality " .. RenderGetCurQualityLevel())
EngineQuit()

-- scripttest: --frames 4
-- Settings no machine can take: each is refused, or held to what the
-- machine can show, with one line, and nothing else changes.
print("quality " .. RenderGetCurQualityLevel() .. ", gamma " .. RenderGetGamma())
RenderSetCurQualityLevel(65536)
RenderSetCurQualityLevel(1e30)
RenderSetCurQualityLevel(-100)
RenderSetGamma(0)
RenderSetGamma(-2)
RenderSetGamma(1e30)
print("quality " .. RenderGetCurQualityLevel() .. ", gamma " .. RenderGetGamma())
print("two digits: " .. tostring(RenderSetCurQualityLevel(12)) .. ", quality " .. RenderGetCurQualityLevel())
RenderSetGamma(2.2)
print("gamma " .. RenderGetGamma())
-- Wider than any display the run's video driver could show; in full screen
-- the device then takes the display's nearest mode.
RenderSetScreenSize(2147483648, 600)
Yield()
local size = RenderGetScreenResolution()
print("screen " .. size.x .. "x" .. size.y)
EngineQuit()

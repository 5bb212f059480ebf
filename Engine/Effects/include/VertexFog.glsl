// Fog from the view depth (vertex stage, _FOG): the share of the surface's
// own colour that stays, 1 before the fog's start, 0 past its end.
#if defined(_FOG)
uniform vec4 sFogParams; // x: fog start, y: 1 / (end - start), in view depth
#endif
void ComputeFog(float viewDepth)
{
#if defined(_FOG)
    velmora_FogFactor = 1.0 - clamp((viewDepth - sFogParams.x) * sFogParams.y, 0.0, 1.0);
#endif
}

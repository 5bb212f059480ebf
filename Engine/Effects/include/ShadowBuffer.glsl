// The body of the shadow-buffer passes: how much light reaches each pixel
// of the drawn geometry past the shadowed lights (_1SL to _7SL give their
// count; none, eight, of which the block leaves those it does not use at
// intensity 0). Each light's map holds its casters' depth in red,
// 1 where nothing is; a pixel farther from the light than the map's depth is
// in that light's shadow, and loses the light's intensity. Each map is read
// through a square filter of kFilterSize taps a side, kFilterSpread texels
// apart (one tap at low shadow quality, _LQ): the source defines both
// constants in its pixel stage before including this, and after it
// `float Coverage()` (the alpha for the device's test).
#if defined(VERTEX)
uniform mat4 sWorldViewProjectionMatrix;
uniform mat4 sWorldViewMatrix;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
out vec2 vTexCoord;
// The vertex in each map's projection: affine in the view position, so that
// its interpolation is what a pixel would compute with the matrix itself.
uniform mat4 sLightDirShadow0Matrix;
out vec4 vShadow0;
#if !defined(_1SL)
uniform mat4 sLightDirShadow1Matrix;
out vec4 vShadow1;
#endif
#if !defined(_1SL) && !defined(_2SL)
uniform mat4 sLightDirShadow2Matrix;
out vec4 vShadow2;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL)
uniform mat4 sLightDirShadow3Matrix;
out vec4 vShadow3;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL)
uniform mat4 sLightDirShadow4Matrix;
out vec4 vShadow4;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL) && !defined(_5SL)
uniform mat4 sLightDirShadow5Matrix;
out vec4 vShadow5;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL) && !defined(_5SL) && !defined(_6SL)
uniform mat4 sLightDirShadow6Matrix;
out vec4 vShadow6;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL) && !defined(_5SL) && !defined(_6SL) && !defined(_7SL)
uniform mat4 sLightDirShadow7Matrix;
out vec4 vShadow7;
#endif
#include "include/MeshSkinning.glsl"
#include "include/VertexFog.glsl"
void main()
{
    vec4 position = vec4(SkinPoint(aPosition), 1.0);
    gl_Position = sWorldViewProjectionMatrix * position;
    vec4 view = vec4((sWorldViewMatrix * position).xyz, 1.0);
    vShadow0 = sLightDirShadow0Matrix * view;
#if !defined(_1SL)
    vShadow1 = sLightDirShadow1Matrix * view;
#endif
#if !defined(_1SL) && !defined(_2SL)
    vShadow2 = sLightDirShadow2Matrix * view;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL)
    vShadow3 = sLightDirShadow3Matrix * view;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL)
    vShadow4 = sLightDirShadow4Matrix * view;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL) && !defined(_5SL)
    vShadow5 = sLightDirShadow5Matrix * view;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL) && !defined(_5SL) && !defined(_6SL)
    vShadow6 = sLightDirShadow6Matrix * view;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL) && !defined(_5SL) && !defined(_6SL) && !defined(_7SL)
    vShadow7 = sLightDirShadow7Matrix * view;
#endif
    vTexCoord = aTexCoord;
    ComputeFog(gl_Position.w);
}
#endif

#if defined(PIXEL)
#if defined(_FOG)
// Never read: the pass fades its own darkening in fog, and a program that
// names the fog colour keeps the device's fog (which would fog the factor
// the lit pass's colour is multiplied by) off.
uniform vec4 sFogColor;
#endif
float Coverage();
// 1 when the point at `depth` is nearer the light than the map's caster.
float Tap(sampler2D map, vec2 at, float depth)
{
    // A small bias keeps surfaces from shadowing themselves.
    return depth <= texture(map, at).r + 0.002 ? 1.0 : 0.0;
}
// The share of the filter's taps that are lit; p: map coordinates and depth.
float ShadowTaps(sampler2D map, vec3 p)
{
#if defined(_LQ)
    return Tap(map, p.xy, p.z);
#else
    vec2 texel = kFilterSpread / vec2(textureSize(map, 0));
    float lit = 0.0;
    for (int y = 0; y < kFilterSize; ++y)
        for (int x = 0; x < kFilterSize; ++x)
            lit += Tap(map, p.xy + (vec2(float(x), float(y)) - 0.5 * float(kFilterSize - 1)) * texel, p.z);
    return lit / float(kFilterSize * kFilterSize);
#endif
}
uniform float sLightDirShadow0Intensity;
uniform sampler2D sShadowMap;
in vec4 vShadow0;
#if !defined(_1SL)
uniform float sLightDirShadow1Intensity;
uniform sampler2D sShadowMap1;
in vec4 vShadow1;
#endif
#if !defined(_1SL) && !defined(_2SL)
uniform float sLightDirShadow2Intensity;
uniform sampler2D sShadowMap2;
in vec4 vShadow2;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL)
uniform float sLightDirShadow3Intensity;
uniform sampler2D sShadowMap3;
in vec4 vShadow3;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL)
uniform float sLightDirShadow4Intensity;
uniform sampler2D sShadowMap4;
in vec4 vShadow4;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL) && !defined(_5SL)
uniform float sLightDirShadow5Intensity;
uniform sampler2D sShadowMap5;
in vec4 vShadow5;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL) && !defined(_5SL) && !defined(_6SL)
uniform float sLightDirShadow6Intensity;
uniform sampler2D sShadowMap6;
in vec4 vShadow6;
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL) && !defined(_5SL) && !defined(_6SL) && !defined(_7SL)
uniform float sLightDirShadow7Intensity;
uniform sampler2D sShadowMap7;
in vec4 vShadow7;
#endif
// p: the pixel's position in the map's projection.
float Light(sampler2D map, vec4 p, float intensity)
{
    // A map the draw does not use has intensity 0.
    if (intensity <= 0.0)
        return 1.0;
    vec3 q = p.xyz / max(abs(p.w), 1e-6);
    vec3 coords = vec3(q.x * 0.5 + 0.5, 0.5 - q.y * 0.5, q.z);
    if (any(lessThan(coords.xy, vec2(0.0))) || any(greaterThan(coords.xy, vec2(1.0))))
        return 1.0;
    return 1.0 - clamp(intensity, 0.0, 1.0) * (1.0 - ShadowTaps(map, coords));
}
void main()
{
    float lit = 1.0;
    lit *= Light(sShadowMap, vShadow0, sLightDirShadow0Intensity);
#if !defined(_1SL)
    lit *= Light(sShadowMap1, vShadow1, sLightDirShadow1Intensity);
#endif
#if !defined(_1SL) && !defined(_2SL)
    lit *= Light(sShadowMap2, vShadow2, sLightDirShadow2Intensity);
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL)
    lit *= Light(sShadowMap3, vShadow3, sLightDirShadow3Intensity);
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL)
    lit *= Light(sShadowMap4, vShadow4, sLightDirShadow4Intensity);
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL) && !defined(_5SL)
    lit *= Light(sShadowMap5, vShadow5, sLightDirShadow5Intensity);
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL) && !defined(_5SL) && !defined(_6SL)
    lit *= Light(sShadowMap6, vShadow6, sLightDirShadow6Intensity);
#endif
#if !defined(_1SL) && !defined(_2SL) && !defined(_3SL) && !defined(_4SL) && !defined(_5SL) && !defined(_6SL) && !defined(_7SL)
    lit *= Light(sShadowMap7, vShadow7, sLightDirShadow7Intensity);
#endif
#if defined(_FOG)
    // Fog hides shadows with what lies in it; the device fog stays off here.
    lit = mix(1.0, lit, clamp(velmora_FogFactor, 0.0, 1.0));
#endif
    oC0 = vec4(lit, lit, lit, Coverage());
}
#endif

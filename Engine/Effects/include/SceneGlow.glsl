// The body of the glow passes: what glows, into the glow target, is the
// texture's colour tinted by the material and scaled by the glow intensity.
// The source that includes this defines, after it, `float GlowAlpha()`.
#include "include/MeshVertex.glsl"

#if defined(PIXEL)
uniform float sGlowIntensity;
#include "include/MaterialAlpha.glsl"
float GlowAlpha();
void main()
{
    vec4 albedo = texture(sDiffuseMap, vTexCoord) * sMaterialDiffuseColor;
    oC0 = vec4(albedo.rgb * sGlowIntensity, GlowAlpha());
}
#endif

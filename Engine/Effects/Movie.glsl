// A movie frame from its three planes (luma, blue and red difference, full
// range, BT.601 weights), on a quad placed by the world-view-projection matrix.
// Movie quads are never skinned: no "_SKN" binary is shipped.
#pragma velmora_effect Movie
#pragma velmora_ship

#include "include/WorldQuadVertex.glsl"

#if defined(PIXEL)
uniform sampler2D sMovieTex0;
uniform sampler2D sMovieTex1;
uniform sampler2D sMovieTex2;
in vec2 vTexCoord;
void main()
{
    float y = texture(sMovieTex0, vTexCoord).r;
    float u = texture(sMovieTex1, vTexCoord).r - 0.5;
    float v = texture(sMovieTex2, vTexCoord).r - 0.5;
    oC0 = vec4(clamp(vec3(y + 1.402 * v, y - 0.344136 * u - 0.714136 * v, y + 1.772 * u), 0.0, 1.0), 1.0);
}
#endif

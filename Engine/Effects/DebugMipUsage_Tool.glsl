// A content tool's pass: shows which mip level of the diffuse texture each
// pixel reads, by sampling the mip-usage texture (one colour a level) with
// the diffuse texture's size and coordinates.
#pragma velmora_effect DebugMipUsage_Tool
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
uniform sampler2D sDebugMipUsageMap;
uniform vec4 sTextureSize0; // xy: the diffuse texture's size in texels
in vec2 vTexCoord;
void main()
{
    vec2 scale = sTextureSize0.xy / vec2(textureSize(sDebugMipUsageMap, 0));
    oC0 = texture(sDebugMipUsageMap, vTexCoord * scale);
}
#endif

// Anti-aliasing, second step: for each marked pixel, how far its edge runs
// on either side (up to eight pixels), as fractions in red and green (the
// horizontal edge) and blue and alpha (the vertical one).
#pragma velmora_effect FX_EdgeLength
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform sampler2D sEdgesMap;
in vec2 vTexCoord;
const int kSearch = 8;
float Run(vec2 direction, int channel)
{
    float run = 0.0;
    for (int i = 1; i <= kSearch; ++i) {
        vec2 edges = texture(sEdgesMap, vTexCoord + direction * float(i) * vec2(sDeltaU, sDeltaV)).rg;
        if (edges[channel] < 0.5)
            break;
        run += 1.0;
    }
    return run / float(kSearch);
}
void main()
{
    vec2 edges = texture(sEdgesMap, vTexCoord).rg;
    vec4 lengths = vec4(0.0);
    if (edges.g > 0.5)
        lengths.rg = vec2(Run(vec2(-1.0, 0.0), 1), Run(vec2(1.0, 0.0), 1));
    if (edges.r > 0.5)
        lengths.ba = vec2(Run(vec2(0.0, -1.0), 0), Run(vec2(0.0, 1.0), 0));
    oC0 = lengths;
}
#endif

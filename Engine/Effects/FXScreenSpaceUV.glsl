// A texture laid over the geometry in screen space: its coordinates are the
// pixel's screen position, scaled (by the anchor's depth too when depth
// scaling is on) and moved by the translation, tinted by the material.
#pragma velmora_effect FXScreenSpaceUV
#pragma velmora_ship
#pragma velmora_ship _SKN

#if defined(VERTEX)
uniform mat4 sWorldViewProjectionMatrix;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
out vec4 vClip;
#include "include/MeshSkinning.glsl"
void main()
{
    gl_Position = sWorldViewProjectionMatrix * vec4(SkinPoint(aPosition), 1.0);
    vClip = gl_Position;
}
#endif

#if defined(PIXEL)
uniform sampler2D sDiffuseMap;
uniform vec4 sMaterialDiffuseColor;
uniform float sScreenSpaceUVScaling;
uniform float sScreenSpaceUVDepthScaling;
uniform vec4 sScreenSpaceUVTranslation;
in vec4 vClip;
void main()
{
    vec2 screen = vClip.xy / max(abs(vClip.w), 1e-6);
    vec2 uv = vec2(screen.x, -screen.y) * 0.5 * sScreenSpaceUVScaling * sScreenSpaceUVDepthScaling +
              sScreenSpaceUVTranslation.xy;
    oC0 = texture(sDiffuseMap, uv) * sMaterialDiffuseColor;
}
#endif

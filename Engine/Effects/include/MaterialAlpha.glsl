// The draw's coverage from its texture's alpha and the material's, for the
// device's alpha test or blend (pixel stage; reads vTexCoord).
uniform sampler2D sDiffuseMap;
uniform vec4 sMaterialDiffuseColor;
in vec2 vTexCoord;
float MaterialAlpha()
{
    return texture(sDiffuseMap, vTexCoord).a * sMaterialDiffuseColor.a;
}

// Normal mapping (pixel stage, _BMP): the normal map's texel, scaled and
// offset by the material into a tangent-space direction, turned into the
// surface's space by the interpolated tangent frame (w: the binormal's side).
#if defined(_BMP)
uniform sampler2D sNormalMap;
uniform vec4 sMaterialBumpScale;
uniform vec4 sMaterialBumpOffset;
in vec4 vTangent;
vec3 TangentBump(vec2 uv)
{
    return texture(sNormalMap, uv).xyz * sMaterialBumpScale.xyz + sMaterialBumpOffset.xyz;
}
vec3 ApplyBump(vec3 normal, vec3 bump)
{
    vec3 tangent = normalize(vTangent.xyz - normal * dot(normal, vTangent.xyz));
    vec3 binormal = cross(normal, tangent) * (vTangent.w < 0.0 ? -1.0 : 1.0);
    return normalize(mat3(tangent, binormal, normal) * bump);
}
#endif

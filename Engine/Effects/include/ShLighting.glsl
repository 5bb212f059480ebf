// The ambient and spherical-harmonic diffuse light for a unit normal; _VNSH
// keeps only the ambient term.
uniform vec4 sSHParam0;
#if !defined(_VNSH)
uniform vec4 sSHParam[8];
#endif
vec3 ShDiffuse(vec3 n)
{
    vec3 diffuse = sSHParam0.rgb;
#if !defined(_VNSH)
    diffuse += sSHParam(0).rgb * n.y + sSHParam(1).rgb * n.z + sSHParam(2).rgb * n.x + sSHParam(3).rgb * (n.x * n.y) +
               sSHParam(4).rgb * (n.y * n.z) + sSHParam(5).rgb * (n.z * n.z) + sSHParam(6).rgb * (n.x * n.z) +
               sSHParam(7).rgb * (n.x * n.x - n.y * n.y);
#endif
    return diffuse;
}

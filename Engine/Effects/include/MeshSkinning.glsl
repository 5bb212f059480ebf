// Skinning on the graphics card (_SKN): each vertex blends up to four bones,
// three registers a bone (the rows of its 3 x 4 matrix). Without _SKN the
// helpers pass the mesh's own values through.
#if defined(_SKN)
uniform vec4 sSkinningMatrices[66];
// Meshes store three weights; the fourth is what they leave (read as a vec4,
// the missing component would be 1 and a whole-weighted vertex counted twice).
layout(location = VELMORA_LOC_BLENDWEIGHT) in vec3 aWeights;
layout(location = VELMORA_LOC_BLENDINDICES) in vec4 aBones;
vec3 Skin(vec4 v)
{
    vec4 weights = vec4(aWeights, 1.0 - aWeights.x - aWeights.y - aWeights.z);
    // The indices come as a colour (their four bytes read B, G, R, A, each
    // as 0..1): back to the bytes, in the order they are stored.
    vec4 bones = aBones.zyxw * 255.0;
    vec3 sum = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
        int bone = int(bones[k] + 0.5) * 3;
        sum += weights[k] * vec3(dot(sSkinningMatrices(bone), v), dot(sSkinningMatrices(bone + 1), v),
                                  dot(sSkinningMatrices(bone + 2), v));
    }
    return sum;
}
#endif

vec3 SkinPoint(vec3 p)
{
#if defined(_SKN)
    return Skin(vec4(p, 1.0));
#else
    return p;
#endif
}

vec3 SkinVector(vec3 v)
{
#if defined(_SKN)
    return Skin(vec4(v, 0.0));
#else
    return v;
#endif
}

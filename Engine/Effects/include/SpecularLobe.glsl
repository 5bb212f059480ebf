// The material's specular lobe for the cosines between the normal and four
// half vectors: cosine^exponent, as the material block fits it with
// (bias + scale cosine)^2, nothing where that base falls below 0.
uniform vec4 sMaterialSpecularParams0; // x: fit scale, y: fit bias, z: eccentricity, w: exponent
vec4 SpecularLobe(vec4 cosines)
{
    vec4 base = max(sMaterialSpecularParams0.y + sMaterialSpecularParams0.x * clamp(cosines, 0.0, 1.0), 0.0);
    return base * base;
}

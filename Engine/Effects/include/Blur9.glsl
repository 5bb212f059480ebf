// A 3 x 3 binomial blur (weights 1 2 1 on each axis), `step` apart in
// texture coordinates.
vec4 Blur9(sampler2D map, vec2 uv, vec2 step)
{
    vec4 sum = vec4(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            float weight = float((2 - abs(x)) * (2 - abs(y)));
            sum += weight * texture(map, uv + vec2(float(x), float(y)) * step);
        }
    return sum / 16.0;
}

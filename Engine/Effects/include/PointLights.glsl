// The four per-pixel light slots (object space, slot 0 in w, slot 1 in z,
// slot 2 in y, slot 3 in x): each fades out between its minimum and maximum
// distance and wraps around the surface by its wrap terms.
uniform vec4 sLightPositionX;
uniform vec4 sLightPositionY;
uniform vec4 sLightPositionZ;
uniform vec4 sLightMinDistance;
uniform vec4 sLightInvDeltaDistance;
uniform vec4 sLightWrapAroundA;
uniform vec4 sLightWrapAroundB;
uniform vec4 sLight0Color;
uniform vec4 sLight1Color;
uniform vec4 sLight2Color;
uniform vec4 sLight3Color;

// Where the four lights are seen from one point, one slot a component.
struct LightSlots {
    vec4 dx, dy, dz;  // towards each light
    vec4 distance;
    vec4 facing;      // cosine between the normal and each light's direction
    vec4 fade;        // 1 near the light, 0 beyond its reach
};

LightSlots SeeLights(vec3 position, vec3 normal)
{
    LightSlots l;
    l.dx = sLightPositionX - position.x;
    l.dy = sLightPositionY - position.y;
    l.dz = sLightPositionZ - position.z;
    l.distance = max(sqrt(l.dx * l.dx + l.dy * l.dy + l.dz * l.dz), vec4(1e-6));
    l.facing = (l.dx * normal.x + l.dy * normal.y + l.dz * normal.z) / l.distance;
    l.fade = 1.0 - clamp((l.distance - sLightMinDistance) * sLightInvDeltaDistance, 0.0, 1.0);
    return l;
}

vec3 SlotsDiffuse(LightSlots l)
{
    vec4 reach = l.fade * clamp(l.facing * sLightWrapAroundA + sLightWrapAroundB, 0.0, 1.0);
    return sLight0Color.rgb * reach.w + sLight1Color.rgb * reach.z + sLight2Color.rgb * reach.y +
           sLight3Color.rgb * reach.x;
}

#if defined(_SSS)
// The same, each channel wrapping further around the surface by its own
// spread (0: not at all, 1: to the far side), as light that travels under a
// scattering surface does.
vec3 SlotsDiffuseScattered(LightSlots l, vec3 spread)
{
    vec4 base = l.facing * sLightWrapAroundA + sLightWrapAroundB;
    vec4 r = l.fade * clamp((base + spread.r) / (1.0 + spread.r), 0.0, 1.0);
    vec4 g = l.fade * clamp((base + spread.g) / (1.0 + spread.g), 0.0, 1.0);
    vec4 b = l.fade * clamp((base + spread.b) / (1.0 + spread.b), 0.0, 1.0);
    return vec3(dot(vec4(sLight3Color.r, sLight2Color.r, sLight1Color.r, sLight0Color.r), r),
                dot(vec4(sLight3Color.g, sLight2Color.g, sLight1Color.g, sLight0Color.g), g),
                dot(vec4(sLight3Color.b, sLight2Color.b, sLight1Color.b, sLight0Color.b), b));
}
#endif

vec3 PointLightsDiffuse(vec3 position, vec3 normal)
{
    return SlotsDiffuse(SeeLights(position, normal));
}

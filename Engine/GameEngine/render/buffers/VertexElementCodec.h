#pragma once

#include <cstdint>

#include "render/buffers/Z6VertexComponent.h"

// Vertex elements to floats and back. Decoding: floats as stored, signed
// bytes / 127, unsigned bytes / 255, signed 16-bit / 32767, unsigned 16-bit
// / 65535, anything else 0. Encoding divides by the element's scale, clamps
// to [-1, 1] (signed) or [0, 1] (unsigned) and truncates.
namespace VertexElementCodec {

float DecodeElement(int32_t type, const uint8_t* element);
void EncodeElement(int32_t type, float value, float scale, uint8_t* element);

// The packed 3-vector: each of x, y, z divided by its scale and clamped to
// [-1, 1]; x and y in 11 bits, z in 10 (positive values times 1023 or 511,
// others times 1024 or 512, as two's complement), z << 22 | y << 11 | x.
uint32_t PackVector3(const float value[3], const float scale[3]);
// The packed word back to three floats in [-1, 1]: only a type conversion
// reads it (what the format leaves open), drawing never does.
void UnpackVector3(uint32_t word, float out[3]);

// The component's elements of one vertex as floats into out[0..count-1];
// `largest` (4 entries) keeps the largest magnitude seen per element. A
// packed component is not decoded: `out` stays as it was.
void DecodeComponent(const Z6VertexComponent& component, const uint8_t* vertex, float* out, float* largest);
// The floats in the component's type at its offset in `vertex`, each element
// divided by its scale (4 entries).
void EncodeComponent(const Z6VertexComponent& component, const float* values, const float* scale, uint8_t* vertex);

} // namespace VertexElementCodec

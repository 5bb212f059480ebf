#pragma once

#include "Platform/gfx/gl/GLLightSlots.h"
#include "Platform/gfx/gl/GLShaderSource.h"

// The forms the OpenGL device compiles a pixel program in: by the light
// slots it computes (GLLightSlots.h; kSlots: all, as written) and the device
// tails it keeps (GLShaderSource.h). Each draws the pixels of the program as
// written for the draws that pick it.
namespace GLShaderForm {

constexpr int kCount = (GLLightSlots::kSlots + 1) * int(GLShaderSource::kTailForms);
constexpr int kAsWritten = kCount - 1;

constexpr int Of(int slots, unsigned tails)
{
    return slots * int(GLShaderSource::kTailForms) + int(tails);
}
constexpr int SlotsOf(int form)
{
    return form / int(GLShaderSource::kTailForms);
}
constexpr unsigned TailsOf(int form)
{
    return unsigned(form) % GLShaderSource::kTailForms;
}

static_assert(Of(GLLightSlots::kSlots, GLShaderSource::kAllTails) == kAsWritten);

} // namespace GLShaderForm

#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Platform/gfx/gl/GLLightSlots.h"
#include "Platform/gfx/gl/GLShaderSource.h"
#include "Platform/gfx/gl/GLValueForms.h"

// The forms the OpenGL device compiles a pixel program in: by the light
// slots it computes (GLLightSlots.h; kSlots: all, as written), the device
// tails it keeps (GLShaderSource.h) and the uniforms it reads as constants
// (GLValueForms.h, a bit each). Each draws the pixels of the program as
// written for the draws that pick it.
namespace GLShaderForm {

constexpr uint32_t kTailBits = 2;
constexpr uint32_t kSlotBits = 3;
constexpr uint32_t kValueShift = kTailBits + kSlotBits;
static_assert(GLShaderSource::kTailForms == 1u << kTailBits);
static_assert(GLLightSlots::kSlots < 1 << kSlotBits);

constexpr uint32_t Of(int slots, unsigned tails, unsigned values = 0)
{
    return uint32_t(values) << kValueShift | uint32_t(slots) << kTailBits | uint32_t(tails);
}
constexpr uint32_t kAsWritten = Of(GLLightSlots::kSlots, GLShaderSource::kAllTails);

constexpr int SlotsOf(uint32_t form)
{
    return int((form >> kTailBits) & ((1u << kSlotBits) - 1));
}
constexpr unsigned TailsOf(uint32_t form)
{
    return form & ((1u << kTailBits) - 1);
}
constexpr unsigned ValuesOf(uint32_t form)
{
    return form >> kValueShift;
}

} // namespace GLShaderForm

// GL objects (shaders or programs) by form: the few a shader or pair has,
// in the order made. A form tried without success holds 0.
class GLFormSet {
public:
    // Null when the form was never tried.
    const uint32_t* Find(uint32_t form) const
    {
        for (const auto& [f, name] : mEntries)
            if (f == form)
                return &name;
        return nullptr;
    }
    void Add(uint32_t form, uint32_t name) { mEntries.emplace_back(form, name); }
    const std::vector<std::pair<uint32_t, uint32_t>>& Entries() const { return mEntries; }
    void Clear() { mEntries.clear(); }

private:
    std::vector<std::pair<uint32_t, uint32_t>> mEntries;
};

#pragma once

#include <string>
#include <string_view>
#include <vector>

// The uniforms of a pixel program that the OpenGL device compiles again for
// one value each: a driver that runs every path of a shader whatever its
// uniforms (llvmpipe) pays for work that value makes the identity, and with
// the value as a constant the compiler drops it. Only uniforms listed in the
// table in GLValueForms.cpp qualify, each with the value that makes its
// term exact to leave out (the levels exponent at 1: the power of 1 is the
// number itself), so a form draws the program's pixels for the draws that
// pick it.
class GLValueForms {
public:
    // At most this many per program: a form is a bit per uniform.
    static constexpr int kMaxValues = 4;

    // The listed uniforms `text` (a pixel program as the effect compiler
    // writes it) defines on a register or one of its components.
    explicit GLValueForms(std::string_view text);

    bool Any() const { return !mValues.empty(); }
    // Bit i: the i-th uniform found holds its listed value in `registers`.
    unsigned Holding(const float (*registers)[4]) const;
    // `text` with the uniforms of bits `values` defined as their values
    // (line for line the same text).
    std::string Specialise(std::string_view text, unsigned values) const;

private:
    struct Value {
        size_t mLine = 0;
        int mRegister = 0;
        int mComponent = 0; // 0..3; a whole-register define is compared on x
        bool mbWholeRegister = false;
        float mValue = 0.0f;
        const char* mpLiteral = nullptr;
        std::string mName;
    };
    std::vector<Value> mValues;
};

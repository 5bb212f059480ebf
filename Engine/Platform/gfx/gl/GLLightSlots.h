#pragma once

#include <string>
#include <string_view>
#include <vector>

// The point-light slots of a lit pixel program, found in the register names
// the effect compiler defines ("#define sLight1Color c[17]"). A driver that
// masks branches (llvmpipe) pays every slot of every draw, lit or not, so
// the device compiles such a program again for the slots a draw's lights
// use: slots from the count on read a colour of constant zero, and the
// compiler drops their work. A slot's colours only ever scale its own terms
// in a sum, so when the registers those terms read are finite and moderate
// a zero colour adds exactly +0 and the specialised program draws the
// generic one's pixels.
class GLLightSlots {
public:
    static constexpr int kSlots = 4;

    // The slots of `text` (a pixel program as the effect compiler writes it);
    // IsLit() is false for programs without the four slot colours.
    explicit GLLightSlots(std::string_view text);

    bool IsLit() const { return mbLit; }
    // The slots a draw with these pixel registers needs: one past the last
    // slot with a colour, or kSlots when a skipped slot's terms could be
    // other than finite (then only the generic program is exact).
    int SlotsNeeded(const float (*registers)[4]) const;
    // `text` with the colours of slots `count` and up read as zero
    // (alpha stays the register's); line for line the same text.
    std::string Specialise(std::string_view text, int count) const;

private:
    struct Define {
        size_t mLine = 0;
        int mRegister = -1;
    };
    bool mbLit = false;
    Define mColour[kSlots];
    Define mSpecular[kSlots];
    std::vector<int> mBounded; // registers the slots' terms read besides their colours
};

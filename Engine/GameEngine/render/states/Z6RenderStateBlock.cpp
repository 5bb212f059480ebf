/*
 * Turns a blend mode into the alpha-test and blend fields of a packed state block, and reads such
 * fields back to sort draws into render-list classes. SetBlendMode picks a table row and writes it
 * through SetRenderState; ComputeFlags looks only at the block's current contents, so it has to
 * run after the last field change. The two static functions stand apart: one fills the device's
 * shared blocks at start-up, the other folds the field layout into a caller's running hash.
 */
#include "render/states/Z6RenderStateBlock.h"

#include "Platform/gfx/GfxRenderState.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"

namespace {

enum AlphaTest { eTestOff, eTestGreater127, eTestLess128 };

// A blend that is off writes only its enable field.
struct BlendModeFields {
    AlphaTest mTest;
    bool mbBlend;
    uint32_t mOp, mSrc, mDest;
};

// Indexed by blend mode + 1 (the first row is -1, none).
constexpr BlendModeFields kBlendModes[] = {
    {eTestOff, false, 0, 0, 0},                                              // none
    {eTestOff, false, 0, 0, 0},                                              // normal
    {eTestOff, true, eBlendOpAdd, eBlendSrcAlpha, eBlendInvSrcAlpha},        // alpha
    {eTestGreater127, true, eBlendOpAdd, eBlendSrcAlpha, eBlendInvSrcAlpha}, // alpha, alpha test
    {eTestGreater127, false, 0, 0, 0},                                       // alpha test
    {eTestLess128, false, 0, 0, 0},                                          // inverse alpha test
    {eTestOff, true, eBlendOpAdd, eBlendOne, eBlendOne},                     // add
    {eTestOff, true, eBlendOpAdd, eBlendDestColor, eBlendZero},              // multiply
    {eTestOff, true, eBlendOpAdd, eBlendZero, eBlendInvSrcColor},            // inverse multiply
    {eTestOff, true, eBlendOpAdd, eBlendSrcAlpha, eBlendOne},                // alpha add
    {eTestOff, true, eBlendOpRevSubtract, eBlendSrcAlpha, eBlendOne},        // alpha subtract
};

bool IsSrcAlphaFactor(uint32_t factor)
{
    return factor == eBlendSrcAlpha || factor == eBlendInvSrcAlpha;
}

} // namespace

// Fields of a test or blend that is turned off keep their earlier values, so two blocks given the
// same mode can still compare unequal.
void Z6RenderStateBlock::SetBlendMode(int blendMode, bool forceAlphaBlend)
{
    if (forceAlphaBlend) {
        if (blendMode == RenderDevice::kBlendNormal)
            blendMode = RenderDevice::kBlendAlpha;
        else if (blendMode == RenderDevice::kBlendAlphaTest)
            blendMode = RenderDevice::kBlendAlphaAlphaTest;
        else if (blendMode == RenderDevice::kBlendAdd)
            blendMode = RenderDevice::kBlendAlphaAdd;
    }
    // Row 0 belongs to mode -1, so mode 9 reads row 10, the last; a new mode needs its row at the
    // matching place.
    if (blendMode < -1 || blendMode >= RenderDevice::kBlendModeCount)
        return;
    const BlendModeFields& fields = kBlendModes[blendMode + 1];
    switch (fields.mTest) {
    case eTestOff: SetRenderState(eRSAlphaTestEnable, 0); break;
    // This test and the next split 8-bit alpha without overlap: 128 passes only here, 127 only
    // there.
    case eTestGreater127:
        SetRenderState(eRSAlphaTestEnable, 1);
        SetRenderState(eRSAlphaFunc, eCompareGreater);
        SetRenderState(eRSAlphaRef, 127);
        break;
    case eTestLess128:
        SetRenderState(eRSAlphaTestEnable, 1);
        SetRenderState(eRSAlphaFunc, eCompareLess);
        SetRenderState(eRSAlphaRef, 128);
        break;
    }
    SetRenderState(eRSAlphaBlendEnable, fields.mbBlend ? 1 : 0);
    if (fields.mbBlend) {
        SetRenderState(eRSBlendOp, fields.mOp);
        SetRenderState(eRSSrcBlend, fields.mSrc);
        SetRenderState(eRSDestBlend, fields.mDest);
    }
}

uint32_t Z6RenderStateBlock::ComputeFlags() const
{
    uint32_t flags = 0;
    bool blended = GetRenderState(eRSAlphaBlendEnable) != 0;
    // The separate alpha factors count even when eRSSeparateAlphaBlend is 0.
    if (GetRenderState(eRSAlphaTestEnable) != 0 ||
        (blended &&
         (IsSrcAlphaFactor(GetRenderState(eRSSrcBlend)) || IsSrcAlphaFactor(GetRenderState(eRSDestBlend)) ||
          IsSrcAlphaFactor(GetRenderState(eRSSrcBlendAlpha)) || IsSrcAlphaFactor(GetRenderState(eRSDestBlendAlpha)))))
        flags |= kFlagAlphaSorted;
    // Independent of the flag above: one with inv src alpha raises both, one with one only this,
    // src alpha with one only the other.
    if (blended && GetRenderState(eRSSrcBlend) != eBlendSrcAlpha)
        flags |= kFlagBlendedNotSrcAlpha;
    return flags;
}

void Z6RenderStateBlock::InitFieldTable()
{
    RenderDeviceInternals::State().mDefaultRenderStateBlock = MakeDefault();
    RenderDeviceInternals::State().mUnknownRenderStateBlock = MakeAllOnes();
    RenderDevice::InvalidateRenderStateCache();
}

void Z6RenderStateBlock::LayoutHash(uint32_t& h)
{
    // Multiplying before the xor makes the order of widths matter, but swapping two fields of
    // equal width leaves the hash unchanged.
    for (uint8_t width : kFieldWidths)
        h = (h * 16777619u) ^ width;
}

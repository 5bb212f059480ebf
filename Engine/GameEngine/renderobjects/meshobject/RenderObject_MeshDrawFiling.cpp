// The render states of a triangle set's draw and its filing into the layers
// it qualifies for, each copy with its layer's effect and sort key.
#include <cmath>
#include <cstdint>

#include "core/memory/LinearHeap.h"
#include "render/device/RenderDevice.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/instances/Z6RenderInst.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/meshobject/MeshTriangleSetDraw.h"
#include "scene/nodes/Node.h"
#include "shell/seams/AnimationSeam.h"

namespace {

using State = Z6RenderStateBlock;

enum class Key { eTemplate, eOpaque, eBlended, ePrePass };

// Alpha reference as the device's byte; a reference that is not a number
// tests nothing away.
uint32_t AlphaRefByte(float reference)
{
    if (!(reference > 0.0f))
        return 0;
    return reference >= 1.0f ? 255u : uint32_t(reference * 255.0f);
}

// Slots whose effects write as alpha 1 or the material's coverage (diffuse
// texel alpha times the material's alpha): 0 and 3-25, but not 19, the 2D
// shadow, which fades its alpha. 26 writes alpha 0, and 1 and 2 (subsurface
// scattering) take effects chosen apart, so a test still decides what they draw.
constexpr uint32_t kSlotsWritingCoverage = ((1u << 26) - 1) & ~((1u << 1) | (1u << 2) | (1u << 19));

bool SlotWritesCoverage(int slot)
{
    return slot >= 0 && slot < 32 && ((kSlotsWritingCoverage >> slot) & 1u) != 0;
}

int OpaqueGroup(int blend)
{
    if (blend == 1 || blend == 2)
        return 1;
    if (blend == 3 || blend == 4)
        return 2;
    return 3;
}

class Filer {
public:
    explicit Filer(MeshTriangleSetDraw& draw) : d(draw) {}

    // A copy of the base with the slot's effect and the key; null when the
    // frame heap is full (remembered, and every later copy is skipped).
    Z6RenderInst* Copy(int slot, Key key)
    {
        if (mbFull)
            return nullptr;
        Z6RenderInst* copy = Z6RenderInst::Create(*d.mpHeap);
        if (!copy) {
            mbFull = true;
            return nullptr;
        }
        *copy = *d.mpBase;
        copy->mpEffect = d.mpSet->GetEffect(slot, d.mVariance);
        // A test that can discard nothing costs a rasterizer its early depth
        // test; the variance (and so the effect) stays the alpha-tested one.
        if (d.mbTestPassesAll && (d.mVariance & eEffectVariance_AFOG) == 0 && SlotWritesCoverage(slot))
            copy->mState.SetRenderState(State::eRSAlphaTestEnable, 0);
        const int layer = d.mpObject->mRenderLayer;
        switch (key) {
        case Key::eTemplate: break;
        case Key::eOpaque: copy->SetSortKey(OpaqueGroup(d.mBlend), layer, 0, 0.0f, false); break;
        case Key::eBlended: copy->SetSortKey(1, layer, d.mSequence, d.mSortDistance, true); break;
        case Key::ePrePass: copy->SetSortKey(3, 0, 0, d.mSortDistance, false); break;
        }
        return copy;
    }
    void Add(int layer, Z6RenderInst* copy)
    {
        if (copy)
            d.mpList->AddInstance(layer, copy);
    }
    // The copy as it is, filed.
    void File(int layer, int slot, Key key) { Add(layer, Copy(slot, key)); }

    bool IsFull() const { return mbFull; }

private:
    MeshTriangleSetDraw& d;
    bool mbFull = false;
};

void FileAlpha(MeshTriangleSetDraw& d, Filer& filer)
{
    const RenderObject_Mesh& o = *d.mpObject;
    if (d.Has(14) && !d.mbSortedAlpha) {
        if (Z6RenderInst* copy = filer.Copy(14, Key::eBlended)) {
            if (d.mpMovieEffect)
                copy->mpEffect = d.mpMovieEffect;
            copy->mState.SetRenderState(State::eRSZWrite, d.mbDepthWriteAlpha ? 1 : 0);
            copy->mState.SetRenderState(State::eRSZFunc, 4);
            filer.Add(14, copy);
        }
    }
    if (d.mGlow > 0.0f && d.Has(16)) {
        if (Z6RenderInst* copy = filer.Copy(16, Key::eBlended)) {
            copy->mState.SetRenderState(State::eRSZWrite, 0);
            copy->mState.SetRenderState(State::eRSZEnable, 1);
            filer.Add(16, copy);
        }
    }
    if (d.mbReceive && !d.mbSSS)
        filer.File(15, 15, Key::eBlended);
    if (d.Has(5) && o.mbMotionBlur)
        filer.File(5, 5, Key::eBlended);
}

void FileOpaque(MeshTriangleSetDraw& d, Filer& filer)
{
    const RenderObject_Mesh& o = *d.mpObject;
    const bool cartoon = o.mbFXCartoon;
    if (d.Has(3) && !cartoon && !d.mbSortedAlpha) {
        if (Z6RenderInst* copy = filer.Copy(3, Key::eOpaque)) {
            if (d.mpMovieEffect)
                copy->mpEffect = d.mpMovieEffect;
            filer.Add(3, copy);
        }
    }
    if (d.mbSpot && d.Has(9))
        filer.File(9, 9, Key::eOpaque);
    if (d.mGlow > 0.0f && d.Has(8))
        filer.File(8, 8, Key::eOpaque);
    if (cartoon) {
        for (int layer : {21, 22, 23, 25})
            if (d.Has(layer))
                filer.File(layer, layer, Key::eOpaque);
    }
    if (d.Has(26) && !cartoon)
        filer.File(26, 26, Key::eOpaque);
    if (d.Has(24) && cartoon) {
        // The spherical toon normals pivot on the named bone's world
        // position; without that bone, on the origin.
        AnimationSeam::Bone bone;
        Vector3 pivot(0.0f, 0.0f, 0.0f);
        if (d.mpAgent &&
            AnimationSeam::Get().SkeletonInstanceFindNodeData(*d.mpAgent, Symbol(d.mpSet->mToonSphericalNormalBoneName),
                                                              bone) &&
            bone.mpNode)
            pivot = bone.mpNode->GetWorldTransform().mTrans;
        d.mpSet->mVectorParamC = pivot;
        filer.File(24, 24, Key::eOpaque);
    }
    if (d.Has(4) && o.mbMotionBlur)
        filer.File(4, 4, Key::eOpaque);
    if (d.mbReceive && !d.mbSSS) {
        if (o.mbHighQualityShadows)
            filer.File(12, 12, Key::eOpaque);
        else
            filer.File(11, 11, Key::eOpaque);
    }
}

} // namespace

void SetTriangleSetRenderStates(MeshTriangleSetDraw& d)
{
    const RenderObject_Mesh& o = *d.mpObject;
    const D3DMesh::TriangleSet& t = *d.mpSet;
    State& state = d.mpBase->mState;
    state.SetRenderState(State::eRSZEnable, o.mbZTest ? 1 : 0);
    state.SetRenderState(State::eRSZFunc, uint32_t(o.mZFunc.mZTestType));
    state.SetRenderState(State::eRSZWrite, d.mbPreZ && !d.mbSortedAlpha ? 0 : (o.mbZWrite ? 1 : 0));
    const uint32_t cull = t.mbDoubleSided && !t.mbToonRendering ? 1 : (d.mbMirrored ? 3 : 2);
    state.SetRenderState(State::eRSCullMode, cull);
    state.SetBlendMode(d.mBlend, d.mbConstAlphaActive);
    state.SetRenderState(State::eRSColorWriteMask, 7);
    if (d.mBlend == 2 || d.mBlend == 3 || d.mBlend == 4)
        state.SetRenderState(State::eRSAlphaRef, AlphaRefByte(d.mAlphaRef));
    // Whole coverage: an opaque texture, no vertex alpha and a material alpha
    // of at least 1 give alpha 1 in every pixel, which "greater than" a
    // reference below 255 always passes.
    const float materialAlpha = (o.mbConstantAlpha ? d.mConstantAlpha : 1.0f) * d.mTexAlpha;
    d.mbTestPassesAll = d.mBlend == RenderDevice::kBlendAlphaTest && !d.mbConstAlphaActive && d.mbOpaqueTexture &&
                        !t.mbVertexAlpha && materialAlpha >= 1.0f && AlphaRefByte(d.mAlphaRef) < 255;
}

bool FileTriangleSet(MeshTriangleSetDraw& d)
{
    const RenderObject_Mesh& o = *d.mpObject;
    Filer filer(d);
    if (d.mbAlpha && d.mbAlphaPrePass) {
        if (Z6RenderInst* copy = filer.Copy(13, Key::eBlended)) {
            copy->mState.SetRenderState(State::eRSColorWriteMask, 0);
            filer.Add(14, copy);
        }
    }
    if (!d.mbAlpha && d.mbPreZ) {
        if (Z6RenderInst* copy = filer.Copy(0, Key::ePrePass)) {
            copy->mState.SetRenderState(State::eRSZWrite, d.mbSortedAlpha ? 0 : 1);
            copy->mState.SetRenderState(State::eRSColorWriteMask, 1);
            filer.Add(0, copy);
        }
    }
    if (d.mbSortedAlpha) {
        for (int layer : {6, 7})
            if (d.Has(layer))
                filer.File(layer, layer, Key::eBlended);
    }
    if (!o.mbColorWrite) {
        if (d.Has(10) && o.mbCastShadows)
            filer.File(10, 10, Key::eOpaque);
        return !filer.IsFull();
    }
    if (d.mbAlpha)
        FileAlpha(d, filer);
    else
        FileOpaque(d, filer);
    if (d.mGlow > 0.0f && d.Has(17))
        filer.File(17, 17, Key::eOpaque);
    if (d.Has(10) && o.mbCastShadows)
        filer.File(10, 10, Key::eOpaque);
    if (d.Has(19) && o.mbCast2DShadows)
        filer.File(19, 19, Key::eOpaque);
    if (d.mbSSS) {
        filer.File(1, 1, Key::eTemplate);
        if (d.mbReceive && d.Has(2)) {
            if (Z6RenderInst* copy = filer.Copy(o.mbHighQualityShadows ? 12 : 11, Key::eOpaque)) {
                copy->mState.SetRenderState(State::eRSColorWriteMask, 15);
                filer.Add(2, copy);
            }
        }
    }
    return !filer.IsFull();
}

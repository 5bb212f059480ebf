/*
 * Reads and writes the variants of an effect binary, and makes effects from them. The same helpers
 * serve both directions: the stream decides whether a value is stored or filled, so the order of
 * calls is the file layout. Blocked wraps compound members in size blocks, while Count and
 * ElementArray handle arrays. CreateEffectIn then takes a loaded variant through validation and a
 * check of the device's shader languages before handing it to Z6HlslEffect_D3D.
 */
#include "render/effects/binaries/Z6EffectBinaryData.h"

#include "core/console/ConsoleBase.h"
#include "meta/MetaStream.h"
#include "Platform/gfx/GfxDevice.h"
#include "render/device/RenderDevice.h"
#include "render/effects/binaries/EffectVariantValidation.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectBinaryDataGlsl.h"
#include "render/effects/effect/Z6HlslEffect_D3D.h"

namespace {

// A member that is not a plain scalar sits in its own size block (always when
// writing; when reading, as the stream's format says).
template <class Fn>
bool Blocked(MetaStream& stream, Fn&& fn)
{
    const bool blocked = stream.IsWriting() || stream.HasMemberBlocks();
    if (blocked)
        stream.BeginBlock();
    // The result is kept rather than returned at once, so that EndBlock still pairs with
    // BeginBlock when the member fails.
    const bool ok = fn();
    if (blocked)
        stream.EndBlock();
    return ok && !stream.HasFailed();
}

template <class T>
void Scalar(MetaStream& stream, T& value)
{
    // The call below moves exactly four bytes, so a member of another size must fail to compile
    // rather than be cut short or overrun.
    static_assert(sizeof(T) == 4);
    stream.Serialize(&value, 4);
}

// The element count of an array; on reading it must fit the bytes left, at
// `minBytes` an element, before anything is allocated.
bool Count(MetaStream& stream, int size, int minBytes, int& count)
{
    uint32_t n = uint32_t(size);
    Scalar(stream, n);
    if (stream.HasFailed())
        return false;
    // The first test keeps the count within int, and the 64-bit product cannot overflow. For
    // example, 1000 elements at 8 bytes need 8000 bytes, so with 7999 left the stream is marked
    // failed. Since minBytes leaves out block headers, the test is a lower bound and not an exact
    // size.
    if (stream.IsReading() && (n > 0x7FFFFFFFu || int64_t(n) * minBytes > stream.GetBytesLeftInBlock())) {
        stream.SetFailed();
        return false;
    }
    count = int(n);
    return true;
}

// Arrays of records: the count, then each element by `element`.
template <class Array, class Element>
bool ElementArray(MetaStream& stream, Array& array, int minBytes, Element&& element)
{
    int count = 0;
    if (!Count(stream, array.GetSize(), minBytes, count))
        return false;
    if (stream.IsReading()) {
        // Old elements are dropped and count default ones added, so the loop below can fill them
        // in place just as it visits existing elements when writing.
        array.Clear();
        if (!array.SetCapacity(count))
            return false;
        for (int i = 0; i < count; ++i)
            if (!array.AddDefault())
                return false;
    }
    for (int i = 0; i < count; ++i) {
        element(array[i]);
        // Checking after each element ends the loop at the first failure instead of running
        // through the rest of a large count.
        if (stream.HasFailed())
            return false;
    }
    return true;
}

bool Buffer(MetaStream& stream, BinaryBuffer& buffer)
{
    int count = 0;
    if (!Count(stream, buffer.GetSize(), 1, count))
        return false;
    // SetData with no source makes room for the bytes that are read next. If it returns false for
    // a count of zero there is nothing to read, and the empty buffer counts as success. When
    // writing, the && skips it and the contents stay.
    if (stream.IsReading() && !buffer.SetData(count, nullptr))
        return count == 0;
    if (count)
        stream.Serialize(buffer.GetData(), count);
    return !stream.HasFailed();
}

bool Words(MetaStream& stream, uint32_t* words, int n)
{
    stream.Serialize(words, 4 * n);
    return !stream.HasFailed();
}

bool Parameters(MetaStream& stream, Z6EffectParameters& parameters)
{
    // Two blocks are opened, one inside the other, and both belong to the layout: dropping one
    // would make blocked streams unreadable. The inner lambda can return true regardless, since
    // Blocked tests the stream afterwards.
    return Blocked(stream, [&] {
        return Blocked(stream, [&] {
            for (ULong32& word : parameters.mParameters.mData)
                Scalar(stream, word.mValue);
            return true;
        });
    });
}

bool RenderStates(MetaStream& stream, Z6RenderStateBlock& block)
{
    // The block's three packed words travel as they are, inside two nested blocks like the
    // parameters above.
    return Blocked(stream, [&] { return Blocked(stream, [&] { return Words(stream, block.mData, 3); }); });
}

bool Locations(MetaStream& stream, DCArray<Z6EffectBinaryDataCg::ParameterLocation>& array)
{
    return Blocked(stream, [&] {
        // The 8 is the two four-byte scalars of a location, the least an element can take.
        return ElementArray(stream, array, 8, [&](Z6EffectBinaryDataCg::ParameterLocation& location) {
            Scalar(stream, location.mParameter);
            Scalar(stream, location.mLocation);
        });
    });
}

// The order of this chain is the stored order of a pass, so moving a member breaks existing files.
// Each && stops at the first member that fails. The last member is a plain scalar without a block,
// and the comma expression turns its move into a test of the stream.
bool SerializePass(MetaStream& stream, Z6EffectBinaryDataCg::Pass& pass)
{
    return Blocked(stream, [&] { return Buffer(stream, pass.mVertexProgram); }) &&
           Blocked(stream, [&] { return Buffer(stream, pass.mFragmentProgram); }) &&
           Blocked(stream,
                   [&] {
                       Scalar(stream, pass.mVertexDecl.mStreamFlags);
                       return true;
                   }) &&
           Locations(stream, pass.mVertexParameters) && Locations(stream, pass.mFragmentParameters) &&
           Blocked(stream,
                   [&] {
                       // Four scalars of four bytes make the 16-byte minimum.
                       return ElementArray(stream, pass.mFragmentParameterOffsets, 16,
                                           [&](Z6EffectBinaryDataCg::ParameterOffsets& offsets) {
                                               Scalar(stream, offsets.mParameter);
                                               Scalar(stream, offsets.mArrayIndex);
                                               Scalar(stream, offsets.mOffsetCount);
                                               Scalar(stream, offsets.mFirstOffset);
                                           });
                   }) &&
           RenderStates(stream, pass.mStateBlock) && RenderStates(stream, pass.mStateMask) &&
           Parameters(stream, pass.mParameters) &&
           Blocked(stream,
                   [&] {
                       int count = 0;
                       if (!Count(stream, pass.mFragmentOffsets.GetSize(), 4, count))
                           return false;
                       if (stream.IsReading()) {
                           if (!pass.mFragmentOffsets.SetCapacity(count))
                               return false;
                           // A pass being read was just added by AddDefault, so the array starts
                           // empty. The zeros create the slots that Words then fills with a single
                           // read.
                           for (int i = 0; i < count; ++i)
                               pass.mFragmentOffsets.Add(0);
                       }
                       // The zero test comes first because an empty array has no element 0 whose
                       // address could be taken.
                       return count == 0 || Words(stream, &pass.mFragmentOffsets[0], count);
                   }) &&
           (Scalar(stream, pass.mNeededInterface), !stream.HasFailed());
}

// The smallest a stored pass can be: eleven members of at least a word each.
constexpr int kMinPassBytes = 44;

} // namespace

bool Z6EffectBinaryData::Serialize(MetaStream& stream)
{
    // Platform comes before variance in the file. The derived classes reach these two words
    // through Z6EffectBinaryDataCg::Serialize, which puts them in a block of their own.
    Scalar(stream, mPlatform);
    Scalar(stream, mVariance);
    return !stream.HasFailed();
}

bool Z6EffectBinaryDataCg::SerializeOwn(MetaStream& stream)
{
    return Blocked(stream,
                   [&] {
                       // The result of SerializePass is not needed to stop on a bad stream,
                       // because ElementArray tests the stream after every pass.
                       return ElementArray(stream, mPasses, kMinPassBytes,
                                           [&](Pass& pass) { SerializePass(stream, pass); });
                   }) &&
           Blocked(stream,
                   [&] {
                       // The minimum of 12 is the parameter id plus one word each for state and
                       // mask; their block headers are not counted.
                       return ElementArray(stream, mSamplerState, 12, [&](SamplerState& state) {
                           Scalar(stream, state.mParameter);
                           Blocked(stream, [&] { return Words(stream, &state.mStateBlock.mData, 1); });
                           Blocked(stream, [&] { return Words(stream, &state.mStateMask.mData, 1); });
                       });
                   }) &&
           Parameters(stream, mParameters);
}

bool Z6EffectBinaryDataCg::Serialize(MetaStream& stream)
{
    return Blocked(stream, [&] { return Z6EffectBinaryData::Serialize(stream); }) && SerializeOwn(stream);
}

// The class adds no data, only one more block around the Cg layout. A written variant is therefore
// an outer block holding the base's block (platform, variance), then passes, sampler states and
// parameters.
bool Z6EffectBinaryDataHlsl_D3D::Serialize(MetaStream& stream)
{
    return Blocked(stream, [&] { return Z6EffectBinaryDataCg::Serialize(stream); });
}

Z6Effect* Z6EffectBinaryDataCg::CreateEffectIn(Z6EffectBinary& binary, GfxShaderLanguage language)
{
    // An index outside its table would reach the effect's arrays: the
    // variant makes an effect with no pass, which is not valid and draws nothing.
    if (!ValidateEffectVariant(binary, *this)) {
        ConsolePrintf(0, "Render", "Shader compile failed\n");
        return Z6HlslEffect_D3D::CreateFailed(binary, *this);
    }
    GfxCaps caps;
    // The device pointer is tested before it is used. The language value is a bit index: a
    // language numbered 1 needs bit value 2 set in mShaderLanguages. A missing device or a failed
    // caps query ends in the same message as an unsupported language.
    if (!RenderDevice::GetDevice() || GfxFailed(RenderDevice::GetDevice()->GetDeviceCaps(caps)) ||
        !(caps.mShaderLanguages & (1u << language))) {
        ConsolePrintf(0, "Render", "In Effect %s, variant %08x holds %s this device does not run\n",
                      binary.GetEffectTypeName(), mVariance, language == eShaderBytecode ? "shader bytecode" : "GLSL");
        // Null leaves nothing in the variant cache, so a later request tries again and can succeed
        // once a suitable device is there. The failed effect returned further up is an object, so
        // it is kept.
        return nullptr;
    }
    return Z6HlslEffect_D3D::Create(binary, *this, language);
}

Z6Effect* Z6EffectBinaryDataHlsl_D3D::CreateEffect(Z6EffectBinary& binary)
{
    // The original bytecode is not translated; only a device that takes it
    // as it is (the recording device) makes these shaders.
    return CreateEffectIn(binary, eShaderBytecode);
}

// The bytes are laid out as for the HLSL class; only the class Symbol stored ahead of them tells a
// reader which of the two to create.
bool Z6EffectBinaryDataGlsl::Serialize(MetaStream& stream)
{
    return Blocked(stream, [&] { return Z6EffectBinaryDataCg::Serialize(stream); });
}

Z6Effect* Z6EffectBinaryDataGlsl::CreateEffect(Z6EffectBinary& binary)
{
    return CreateEffectIn(binary, eShaderGlsl);
}

/*
 * Turns the device's bound state into GL draw calls. Each draw entry point checks its arguments,
 * then PrepareDraw brings GL up to date in a fixed order: framebuffer, render states, samplers,
 * program, constants, device block, vertex attributes. UseProgram also picks a form of the pixel
 * shader that suits the current constants and render states, and builds it the first time a shader
 * pair needs it. Dirty flags and ranges spare repeated uploads, and NoteDrawDone closes the timing
 * that UseProgram opens.
 */
#include "Platform/gfx/gl/GLDevice.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <epoxy/gl.h>
#include <SDL.h>

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/gl/GLDeviceTables.h"
#include "Platform/gfx/gl/GLResources.h"
#include "Platform/gfx/gl/GLShaderSource.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/Image.h"

using namespace gl_device;

namespace {

uint64_t SteadyNanoseconds()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

// ---- draws ----

const std::vector<GfxVertexElement>* GLDevice::BoundDeclarationElements() const
{
    auto* declaration = static_cast<GLVertexDeclaration*>(mDeclaration.Get());
    return declaration ? &declaration->Elements() : nullptr;
}

const uint8_t* GLDevice::BoundIndexBytes() const
{
    return static_cast<GLIndexBuffer*>(mIndices.Get())->Memory().Bytes();
}

// Points each GL attribute at its element's bytes. With userBuffer set, that one buffer feeds the
// elements and baseVertex is not applied; with 0, buffer, stride and start come from the stream
// the element names.
void GLDevice::SetupAttributes(const std::vector<GfxVertexElement>& elements, uint32_t userBuffer, uint32_t userStride,
                               int64_t baseVertex)
{
    struct TypeInfo {
        GLint mSize;
        GLenum mType;
        GLboolean mNormalized;
    };
    // Indexed by the element's type, so the rows must keep the order of that enum. Normalised rows
    // scale integers, the others keep the value: a byte of 255 reads as 1.0 or as 255.0. GL_BGRA
    // in place of a size swaps red and blue on fetch.
    static constexpr TypeInfo kTypes[eDeclTypeCount] = {
        {1, GL_FLOAT, GL_FALSE},
        {2, GL_FLOAT, GL_FALSE},
        {3, GL_FLOAT, GL_FALSE},
        {4, GL_FLOAT, GL_FALSE},
        {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE},
        {4, GL_UNSIGNED_BYTE, GL_FALSE},
        {2, GL_SHORT, GL_FALSE},
        {4, GL_SHORT, GL_FALSE},
        {4, GL_UNSIGNED_BYTE, GL_TRUE},
        {2, GL_SHORT, GL_TRUE},
        {4, GL_SHORT, GL_TRUE},
        {2, GL_UNSIGNED_SHORT, GL_TRUE},
        {4, GL_UNSIGNED_SHORT, GL_TRUE},
    };
    uint32_t used = 0;
    for (const GfxVertexElement& e : elements) {
        int location = GLAttributeLocation(e.mUsage, e.mUsageIndex);
        if (location < 0)
            continue;
        GLuint buffer = userBuffer;
        uint64_t stride = userStride, offset = e.mOffset;
        if (!userBuffer) {
            const Stream& s = mStreams[e.mStream];
            buffer = static_cast<GLVertexBuffer*>(s.mBuffer.Get())->Memory().GetGLBuffer();
            stride = s.mStride;
            // Example: stream offset 64, element offset 12, stride 32 and base vertex 2 give 12 +
            // 64 + 2 * 32 = 140.
            offset += s.mOffset + uint64_t(baseVertex) * stride;
        }
        const TypeInfo& type = kTypes[e.mType];
        // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at that moment, so the
        // bind has to come first.
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glVertexAttribPointer(GLuint(location), type.mSize, type.mType, type.mNormalized, GLsizei(stride),
                              reinterpret_cast<const void*>(uintptr_t(offset)));
        glEnableVertexAttribArray(GLuint(location));
        used |= 1u << location;
    }
    // Arrays enabled by an earlier draw stay enabled in GL, so the locations this layout does not
    // feed are turned off, or they would still fetch from the old buffer.
    for (GLuint location = 0; location < 16; ++location)
        if (!(used & (1u << location)))
            glDisableVertexAttribArray(location);
    // A vertex colour no stream feeds reads as opaque white, as the default
    // diffuse of the fixed pipeline does, not GL's (0, 0, 0, 1).
    const int colour = GLAttributeLocation(eDeclUsageColor, 0);
    if (!(used & (1u << colour)))
        glVertexAttrib4f(GLuint(colour), 1.0f, 1.0f, 1.0f, 1.0f);
}

// Returns the GL pixel shader for a form, compiling it on first use. The result is kept with the
// pixel shader, so pairs with different vertex shaders share it. A failed compile returns 0 and is
// not stored here; FormProgram remembers it for the pair.
uint32_t GLDevice::PixelForm(GLShader* shader, uint32_t form)
{
    if (form == GLShaderForm::kAsWritten)
        return shader ? shader->GetGLShader() : mFixedPixelShader;
    const int slots = GLShaderForm::SlotsOf(form);
    const unsigned tails = GLShaderForm::TailsOf(form);
    const unsigned values = GLShaderForm::ValuesOf(form);
    if (uint32_t compiled = shader ? shader->GetFormShader(form) : mFixedPixelForms[tails])
        return compiled;
    std::string source;
    if (!shader) {
        source = GLShaderSource::FixedPixelShader(tails);
    } else {
        std::string text =
            slots < GLLightSlots::kSlots ? shader->LightSlots().Specialise(shader->Text(), slots) : shader->Text();
        if (values)
            text = shader->ValueForms().Specialise(text, values);
        source = GLShaderSource::Wrap(eShaderPixel, text, tails);
    }
    std::string log;
    const uint32_t compiled = CompileShader(eShaderPixel, source, &log);
    if (!compiled) {
        ConsolePrintf(0, "Render",
                      "A pixel shader does not compile for %d light slots, tails %u and uniform values %u: %s\n", slots,
                      tails, values, log.c_str());
        return 0;
    }
    if (slots < GLLightSlots::kSlots)
        ++mStats.mSlotShaderCompiles;
    if (tails != GLShaderSource::kAllTails)
        ++mStats.mTailFormCompiles;
    if (values)
        ++mStats.mValueFormCompiles;
    if (shader)
        shader->SetFormShader(form, compiled);
    else
        mFixedPixelForms[tails] = compiled;
    return compiled;
}

// The mask becomes part of the form, so changing these states can change the program. Example:
// alpha test on with function 8 and fog on gives kTailFog alone.
unsigned GLDevice::TailsNeeded() const
{
    unsigned tails = 0;
    // Functions 1..7 can fail; "always" (8) never discards.
    const uint32_t func = mRenderStates[eRenderAlphaFunc];
    if (mRenderStates[eRenderAlphaTestEnable] && func >= 1 && func <= 7)
        tails |= GLShaderSource::kTailAlphaTest;
    if (mRenderStates[eRenderFogEnable])
        tails |= GLShaderSource::kTailFog;
    return tails;
}

// Find returns a pointer, which tells a form never tried (null) from one that failed (a stored 0).
// Failures are stored so that later draws with that form do not compile and link it again.
uint32_t GLDevice::FormProgram(GLFormSet& programs, GLShader* vertexShader, GLShader* pixelShader, uint32_t form)
{
    if (const uint32_t* tried = programs.Find(form))
        return *tried;
    const uint32_t pixel = PixelForm(pixelShader, form);
    const uint32_t program =
        pixel ? LinkProgram(vertexShader ? vertexShader->GetGLShader() : mFixedVertexShader, pixel) : 0;
    programs.Add(form, program);
    return program;
}

// Makes the program for the bound shaders current; false means that not even the one as written
// could be made. The form is worked out on each draw because it depends on constants and render
// states. It reads the CPU copy of the constants, so it can run before their upload.
bool GLDevice::UseProgram()
{
    auto* vertexShader = static_cast<GLShader*>(mVertexShader.Get());
    auto* pixelShader = static_cast<GLShader*>(mPixelShader.Get());
    uint32_t vertexSerial = vertexShader ? vertexShader->GetSerial() : kFixedVertexSerial;
    uint32_t pixelSerial = pixelShader ? pixelShader->GetSerial() : kFixedPixelSerial;
    // Vertex serial 3 and pixel serial 7 give 0x0000000300000007. The fixed shaders have serials
    // too, so a missing shader needs no special case.
    uint64_t key = uint64_t(vertexSerial) << 32 | pixelSerial;
    const bool lit = pixelShader && pixelShader->LightSlots().IsLit();
    int slots = GLLightSlots::kSlots;
    if (lit && mbLightSlotForms)
        slots = pixelShader->LightSlots().SlotsNeeded(mPixelConstants.mRegisters);
    if (lit)
        ++mStats.mLitDraws[slots];
    const unsigned values =
        pixelShader && mbValueForms ? pixelShader->ValueForms().Holding(mPixelConstants.mRegisters) : 0u;
    uint32_t form = GLShaderForm::Of(slots, mbTailForms ? TailsNeeded() : GLShaderSource::kAllTails, values);
    if (key != mCurrentProgramKey || form != mCurrentForm) {
        GLFormSet& programs = mPrograms[key];
        // Timing starts only for a form this pair has not tried. It ends in NoteDrawDone, after
        // the draw call, so it takes in work a driver puts off until first use.
        if (!programs.Find(form)) {
            mProgramMakeStart = SteadyNanoseconds();
            mbMakingForm = form != GLShaderForm::kAsWritten;
        }
        GLuint program = FormProgram(programs, vertexShader, pixelShader, form);
        if (!program && form != GLShaderForm::kAsWritten) {
            // A form failed: the program as written draws the same.
            form = GLShaderForm::kAsWritten;
            program = FormProgram(programs, vertexShader, pixelShader, form);
        }
        // No draw follows, so the timer is cleared; otherwise the next draw would be charged for
        // it.
        if (!program) {
            mProgramMakeStart = 0;
            return false;
        }
        // After a fallback mCurrentForm holds the form as written. The next draw that wants the
        // failed form therefore comes through here again and finds the stored 0 without compiling.
        glUseProgram(program);
        mCurrentProgramKey = key;
        mCurrentForm = form;
    }
    ++mStats.mDrawsByTails[GLShaderForm::TailsOf(form)];
    if (GLShaderForm::ValuesOf(form))
        ++mStats.mValueFormDraws;
    return true;
}

void GLDevice::NoteDrawDone()
{
    ++mStats.mDraws;
    if (!mProgramMakeStart)
        return;
    const uint64_t nanoseconds = SteadyNanoseconds() - mProgramMakeStart;
    mProgramMakeStart = 0;
    ++mStats.mProgramsMade;
    mStats.mProgramMakeNanoseconds += nanoseconds;
    if (mbMakingForm) {
        ++mStats.mFormsMade;
        mStats.mFormMakeNanoseconds += nanoseconds;
    }
}

// Links a pair and sets its block bindings and sampler units once, since GL keeps them in the
// program object. On success the new program is left in use, and UseProgram then records the key
// and form.
uint32_t GLDevice::LinkProgram(uint32_t vertexShader, uint32_t pixelShader)
{
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, pixelShader);
    glLinkProgram(program);
    ++mStats.mProgramLinks;
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        size_t length = std::strlen(log);
        while (length > 0 && (log[length - 1] == '\n' || log[length - 1] == ' '))
            log[--length] = '\0';
        ConsolePrintf(0, "Render", "A shader pair does not link: %s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    const std::pair<const char*, GLuint> blocks[] = {{"VertexConstants", GLShaderSource::kVertexConstantsBinding},
                                                     {"PixelConstants", GLShaderSource::kPixelConstantsBinding},
                                                     {"VelmoraDevice", GLShaderSource::kDeviceBinding}};
    for (const auto& [name, binding] : blocks) {
        GLuint index = glGetUniformBlockIndex(program, name);
        if (index != GL_INVALID_INDEX)
            glUniformBlockBinding(program, index, binding);
    }
    // glUniform1i writes to the program in use, so this must come before the sampler loop.
    glUseProgram(program);
    for (uint32_t slot = 0; slot < kSamplerSlots; ++slot) {
        uint32_t stage = slot < kGfxSamplerStages ? slot : kGfxVertexSampler0 + slot - kGfxSamplerStages;
        std::string name = "s" + std::to_string(stage);
        GLint location = glGetUniformLocation(program, name.c_str());
        if (location >= 0)
            glUniform1i(location, GLint(slot));
    }
    return program;
}

void GLDevice::UploadDeviceBlock()
{
    DeviceBlock block = {};
    // Half a pixel right and down puts pixel centres on whole coordinates.
    // GL's fill rule leaves out the edge the engine's includes where an edge
    // runs exactly through row centres (the top one, once rows run downwards):
    // the image is lifted by one step of the rasterizer's grid (1/256 pixel)
    // so that such edges fall the engine's way.
    block.mPixelOffset[0] = mViewport.mWidth ? 1.0f / float(mViewport.mWidth) : 0.0f;
    // Clip space spans 2 units, so half a pixel is 1 / size. At height 720 that is 1/720 down,
    // less 1/128 of it for the lift: about -0.001378. An empty viewport gives 0 instead of a
    // division by zero.
    block.mPixelOffset[1] = mViewport.mHeight ? -(1.0f - 1.0f / 128.0f) / float(mViewport.mHeight) : 0.0f;
    block.mAlphaTest[0] = float(mRenderStates[eRenderAlphaFunc]);
    block.mAlphaTest[1] = float(mRenderStates[eRenderAlphaRef]);
    block.mAlphaTest[2] = mRenderStates[eRenderAlphaTestEnable] ? 1.0f : 0.0f;
    block.mFogState[0] = mRenderStates[eRenderFogEnable] ? 1.0f : 0.0f;
    ColorToFloats(mRenderStates[eRenderFogColor], block.mFogColor);
    float worldView[16];
    Multiply(mTransforms[eTransformWorld], mTransforms[eTransformView], worldView);
    Multiply(worldView, mTransforms[eTransformProjection], block.mWorldViewProj);
    for (uint32_t stage = 0; stage < kFixedStages; ++stage) {
        const uint32_t* st = mStageStates[stage];
        // Each stage takes two rows of four floats: stage 1 fills rows 2 and 3. The third value of
        // the second row says whether a texture is bound.
        float* ops = block.mStages[stage * 2];
        float* alpha = block.mStages[stage * 2 + 1];
        ops[0] = float(st[eStageColorOp]);
        ops[1] = float(st[eStageColorArg1]);
        ops[2] = float(st[eStageColorArg2]);
        ops[3] = float(st[eStageAlphaOp]);
        alpha[0] = float(st[eStageAlphaArg1]);
        alpha[1] = float(st[eStageAlphaArg2]);
        alpha[2] = (mFixedInputs & (1u << stage)) ? 1.0f : 0.0f;
    }
    block.mFixedFlags[0] = (mFixedInputs & kFixedColourInput) ? 1.0f : 0.0f;
    glBindBuffer(GL_UNIFORM_BUFFER, mDeviceBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(block), &block);
    mStats.mUniformBytes += sizeof(block);
    mbDeviceBlockDirty = false;
}

// Brings GL in line with the device state for one draw. When no program can be made it returns
// false before the constant upload, so those ranges stay dirty for a later draw.
bool GLDevice::PrepareDraw(uint64_t firstVertex, uint64_t /*vertexCount*/, const uint8_t* userVertices,
                           uint32_t userStride)
{
    BindDrawFramebuffer();
    if (mbRenderStatesDirty)
        ApplyRenderStates();
    for (uint32_t slot = 0; mSamplerDirty != 0 && slot < kSamplerSlots; ++slot)
        if (mSamplerDirty & (1u << slot)) {
            ApplySampler(slot);
            mSamplerDirty &= ~(1u << slot);
        }
    if (!UseProgram())
        return false;
    NoteTimedWork(false);
    for (ConstantFile* file : {&mVertexConstants, &mPixelConstants}) {
        // First at or past end means nothing changed. Example: with registers 2 to 13 written,
        // first is 2 and end is 14, so 12 registers of 16 bytes, 192 bytes, go to offset 32.
        if (file->mDirtyFirst >= file->mDirtyEnd)
            continue;
        glBindBuffer(GL_UNIFORM_BUFFER, file->mBuffer);
        GLsizeiptr bytes = GLsizeiptr(file->mDirtyEnd - file->mDirtyFirst) * 16;
        glBufferSubData(GL_UNIFORM_BUFFER, GLintptr(file->mDirtyFirst) * 16, bytes,
                        file->mRegisters[file->mDirtyFirst]);
        mStats.mUniformBytes += uint64_t(bytes);
        file->mDirtyFirst = UINT32_MAX;
        file->mDirtyEnd = 0;
    }
    // What the fixed-function stages read: their textures, a vertex colour.
    bool colour = (mVertexFormat & eVertexFormatDiffuse) != 0;
    if (mDeclaration)
        for (const GfxVertexElement& e : static_cast<GLVertexDeclaration*>(mDeclaration.Get())->Elements())
            colour |= e.mUsage == eDeclUsageColor && e.mUsageIndex == 0;
    uint32_t inputs = colour ? kFixedColourInput : 0u;
    for (uint32_t stage = 0; stage < kFixedStages; ++stage)
        inputs |= mTextures[stage] ? 1u << stage : 0u;
    // The device block carries these bits, so they must be settled before it is uploaded.
    if (inputs != mFixedInputs) {
        mFixedInputs = inputs;
        mbDeviceBlockDirty = true;
    }
    if (mbDeviceBlockDirty)
        UploadDeviceBlock();
    if (!mDeclaration)
        ElementsOfFormat(mVertexFormat, mFormatElements);
    const std::vector<GfxVertexElement>& elements =
        mDeclaration ? static_cast<GLVertexDeclaration*>(mDeclaration.Get())->Elements() : mFormatElements;
    (void)userVertices;
    SetupAttributes(elements, userVertices ? mUserBuffer : 0, userStride, int64_t(firstVertex));
    return true;
}

// A count of 0 is answered after the checks, so a wrong call still fails, but before PrepareDraw
// does any work. The attributes point at vertex 0, which is why startVertex goes to GL.
GfxResult GLDevice::DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (!DrawAllowed(type, startVertex, primitiveCount) || !MakeCurrent())
        return eResultInvalidCall;
    uint32_t vertices = GfxVerticesForPrimitives(type, primitiveCount);
    if (primitiveCount == 0)
        return eResultOk;
    if (!PrepareDraw(0, vertices, nullptr, 0))
        return eResultInvalidCall;
    glDrawArrays(PrimitiveMode(type), GLint(startVertex), GLsizei(vertices));
    NoteDrawDone();
    return eResultOk;
}

GfxResult GLDevice::DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    if (!DrawIndexedAllowed(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount) || !MakeCurrent())
        return eResultInvalidCall;
    uint32_t indexCount = GfxVerticesForPrimitives(type, primitiveCount);
    auto* indices = static_cast<GLIndexBuffer*>(mIndices.Get());
    uint32_t size = indices->Memory().Desc().mFormat == eFormatIndex32 ? 4 : 2;
    if (primitiveCount == 0)
        return eResultOk;
    if (!PrepareDraw(0, vertexCount, nullptr, 0))
        return eResultInvalidCall;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->Memory().GetGLBuffer());
    // GL takes the start as a byte offset: index 6 is byte 12 with 16-bit indices and byte 24 with
    // 32-bit ones. GL adds baseVertex to each index, and it may be negative.
    glDrawElementsBaseVertex(PrimitiveMode(type), GLsizei(indexCount), size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(uintptr_t(startIndex) * size), baseVertex);
    NoteDrawDone();
    return eResultOk;
}

GfxResult GLDevice::DrawPrimitiveUP(GfxPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride)
{
    bool valid = DrawUserAllowed(type, vertices, stride);
    // Stream 0 is unbound even when the call is rejected, so a later draw from it needs a new
    // SetStreamSource. The check runs first, on the bindings as the caller left them.
    mStreams[0] = Stream();
    if (!valid || !MakeCurrent())
        return eResultInvalidCall;
    uint32_t count = GfxVerticesForPrimitives(type, primitiveCount);
    if (count == 0)
        return eResultOk;
    glBindBuffer(GL_ARRAY_BUFFER, mUserBuffer);
    // A fresh store per draw: the previous draw may still read the old one.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uint64_t(count) * stride), vertices, GL_STREAM_DRAW);
    if (!PrepareDraw(0, count, static_cast<const uint8_t*>(vertices), stride))
        return eResultInvalidCall;
    glDrawArrays(PrimitiveMode(type), 0, GLsizei(count));
    NoteDrawDone();
    return eResultOk;
}

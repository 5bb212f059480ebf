/*
 * Implements the GL device's textures, surfaces, buffers, shaders and queries. Textures, surfaces
 * and buffers are constructed first and get their storage from Allocate, which reports failure
 * through GL's error state. Locks hand out bytes of a CPU copy, and the matching unlock sends them
 * to GL, so GL memory is never mapped. Once the device is gone, ForgetDevice has cleared the
 * device pointer and the GL names, after which MakeCurrent fails and the destructors leave GL
 * alone.
 */
#include "Platform/gfx/gl/GLResources.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/texels/BlockCompression.h"
#include "Platform/image/texels/TexelCodec.h"

// ---- GLResource ----

GLResource::GLResource(GLDevice* device, GfxPool pool) : mpDevice(device), mPool(pool)
{
    // A texture level passes null here and stays unregistered; its texture is registered on behalf
    // of the whole chain.
    if (mpDevice)
        mpDevice->Register(this);
}

GLResource::~GLResource()
{
    if (mpDevice)
        mpDevice->Unregister(this);
}

bool GLResource::MakeCurrent() const
{
    return mpDevice != nullptr && mpDevice->MakeCurrent();
}

// ---- GLSurface ----

GLSurface::GLSurface(GLDevice* device, Kind kind, const GfxSurfaceDesc& desc)
    : GLResource(device, desc.mPool), mKind(kind), mDesc(desc)
{
}

GLSurface::GLSurface(GLTexture* container, uint32_t level, const GfxSurfaceDesc& desc)
    : GLResource(nullptr, desc.mPool), mKind(eKindLevel), mDesc(desc), mpContainer(container), mLevel(level)
{
    // Set after the base was built with null, so the level can reach the device without having
    // been registered with it.
    mpDevice = container->GetGLDevice();
}

GLSurface::~GLSurface()
{
    // The GL texture belongs to the container, so a level has nothing to delete. Clearing the
    // pointer keeps the base destructor from unregistering what was never registered.
    if (mpContainer) {
        mpDevice = nullptr; // levels are not registered themselves
        return;
    }
    if (MakeCurrent())
        DeleteObjects();
}

void GLSurface::DeleteObjects()
{
    if (mTexture)
        glDeleteTextures(1, &mTexture);
    if (mRenderbuffer)
        glDeleteRenderbuffers(1, &mRenderbuffer);
    mTexture = mRenderbuffer = 0;
}

void GLSurface::ForgetDevice()
{
    mTexture = mRenderbuffer = 0;
    GLResource::ForgetDevice();
}

uint32_t GLSurface::AddRef()
{
    // A level lives inside its texture's mLevels, so both share the texture's count: holding one
    // level keeps the whole texture alive.
    return mpContainer ? mpContainer->AddRef() : GfxObject::AddRef();
}

uint32_t GLSurface::Release()
{
    return mpContainer ? mpContainer->Release() : GfxObject::Release();
}

GfxDevice* GLSurface::GetDevice()
{
    return mpContainer ? mpContainer->GetDevice() : mpDevice;
}

uint32_t GLSurface::GetGLTexture() const
{
    return mpContainer ? mpContainer->GetGLTexture() : mTexture;
}

GfxResult GLSurface::GetDesc(GfxSurfaceDesc& out)
{
    out = mDesc;
    // The description is filled in even after the device is gone; only the result tells the
    // difference.
    return GetDevice() ? eResultOk : eResultInvalidCall;
}

bool GLSurface::ResolveRect(const GfxRect* rect, GfxRect& out) const
{
    GfxFormatLayout layout;
    // Also false when the format has no known layout, since the rectangle cannot be checked
    // against its blocks.
    return GetGfxFormatLayout(mDesc.mFormat, layout) && GfxResolveRect(mDesc, layout, rect, out);
}

bool GLSurface::Allocate(const GLFormatInfo* color, uint32_t samples)
{
    // The colour format is read only for colour buffers, so system-memory and depth surfaces can
    // pass null. A system-memory surface returns before any GL call and needs no context.
    mSamples = samples;
    if (mKind == eKindSystemMem) {
        GfxFormatLayout layout;
        if (!GetGfxFormatLayout(mDesc.mFormat, layout))
            return false;
        mPitch = layout.RowBytes(mDesc.mWidth);
        mBits.assign(size_t(mPitch) * layout.RowCount(mDesc.mHeight), 0);
        return true;
    }
    if (!MakeCurrent())
        return false;
    // Drains errors left by earlier calls, so the check at the end speaks only for this
    // allocation.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (mKind == eKindDepthBuffer) {
        uint32_t internal = 0;
        uint32_t stencil = 0;
        if (!GetGLDepthFormat(mDesc.mFormat, internal, mDepthBits))
            return false;
        IsGfxDepthFormat(mDesc.mFormat, &stencil);
        mbStencil = stencil > 0;
        glGenRenderbuffers(1, &mRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(samples), internal, GLsizei(mDesc.mWidth),
                                         GLsizei(mDesc.mHeight));
    } else if (samples > 0) {
        // Multisampled colour goes into a renderbuffer, so GetGLTexture is 0 for such a surface
        // and users must take GetGLRenderbuffer.
        glGenRenderbuffers(1, &mRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(samples), color->mInternalFormat,
                                         GLsizei(mDesc.mWidth), GLsizei(mDesc.mHeight));
    } else {
        glGenTextures(1, &mTexture);
        mpDevice->BindForUpload(mTexture);
        // There is one level only. With GL's default maximum of 1000, a mipmapping filter would
        // treat the texture as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(color->mInternalFormat), GLsizei(mDesc.mWidth), GLsizei(mDesc.mHeight), 0,
                     color->mFormat, color->mType, nullptr);
        // Sampling then gives alpha 1 whatever the storage holds in that channel.
        if (color->mbAlphaOne)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    return glGetError() == GL_NO_ERROR;
}

GfxResult GLSurface::LockRect(GfxLockedRect& out, const GfxRect* rect, uint32_t lockFlags)
{
    if (mpContainer)
        return mpContainer->LockRect(mLevel, out, rect, lockFlags);
    GfxRect area;
    // Only system-memory surfaces have bytes of their own to lock, and a second lock is refused
    // until the first is undone.
    if (!mpDevice || mKind != eKindSystemMem || mbLocked || !ResolveRect(rect, area))
        return eResultInvalidCall;
    GfxFormatLayout layout;
    GetGfxFormatLayout(mDesc.mFormat, layout);
    out.mPitch = int32_t(mPitch);
    // Offsets count blocks, not texels. With 4x4 blocks of 8 bytes, a rectangle at left 8, top 4
    // begins one pitch plus 16 bytes into the data.
    out.mpBits = mBits.data() + size_t(area.mTop / int32_t(layout.mBlockHeight)) * mPitch +
                 size_t(area.mLeft / int32_t(layout.mBlockWidth)) * layout.mBlockBytes;
    mbLocked = true;
    return eResultOk;
}

GfxResult GLSurface::UnlockRect()
{
    if (mpContainer)
        return mpContainer->UnlockRect(mLevel);
    if (!mpDevice || !mbLocked)
        return eResultInvalidCall;
    mbLocked = false;
    return eResultOk;
}

// ---- GLTexture ----

GLTexture::GLTexture(GLDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                     SurfaceFormat format, GfxPool pool, const GLFormatInfo& info)
    : GLResource(device, pool), mUsage(usage), mFormat(format), mInfo(info)
{
    GetGfxFormatLayout(format, mLayout);
    for (uint32_t level = 0; level < levels; ++level) {
        GfxSurfaceDesc desc;
        desc.mFormat = format;
        desc.mType = eResourceSurface;
        desc.mUsage = usage;
        desc.mPool = pool;
        desc.mWidth = GetMipLevelSide(width, level);
        desc.mHeight = GetMipLevelSide(height, level);
        // Passing this from the constructor works because the level only asks for the device,
        // which the GLResource base has already stored.
        mLevels.push_back(std::make_unique<GLSurface>(this, level, desc));
    }
}

GLTexture::~GLTexture()
{
    if (MakeCurrent() && mTexture)
        glDeleteTextures(1, &mTexture);
}

void GLTexture::ForgetDevice()
{
    mTexture = 0;
    // Each level holds its own device pointer and is not registered, so the device cannot tell it
    // directly.
    for (auto& level : mLevels)
        level->ForgetDevice();
    GLResource::ForgetDevice();
}

GfxDevice* GLTexture::GetDevice()
{
    return mpDevice;
}

bool GLTexture::Allocate()
{
    if (!MakeCurrent())
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &mTexture);
    mpDevice->BindForUpload(mTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The limit matches the levels that exist, so a chain that stops before 1x1 still counts as
    // complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(mLevels.size() - 1));
    if (mInfo.mbAlphaOne)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    // Channels a format lacks read as 1.
    const bool red = mInfo.mInternalFormat == GL_R16F || mInfo.mInternalFormat == GL_R32F;
    // GL itself would give 0 for missing green and blue. One-channel formats need both swizzles,
    // two-channel ones only blue.
    if (red || mInfo.mInternalFormat == GL_RG16F || mInfo.mInternalFormat == GL_RG32F)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    if (red)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    // Render targets get no copies, which is why the lock methods must test IsRenderTarget before
    // they index mCopies.
    if (!IsRenderTarget())
        mCopies.resize(mLevels.size());
    for (uint32_t level = 0; level < mLevels.size(); ++level) {
        const GfxSurfaceDesc& desc = mLevels[level]->Desc();
        if (mInfo.mUpload == eUploadCompressed) {
            // Storage and zeroed contents are made in one call here, so a compressed level already
            // equals its zeroed copy and needs no Upload below.
            uint32_t bytes = mLayout.RowBytes(desc.mWidth) * mLayout.RowCount(desc.mHeight);
            std::vector<uint8_t> zeros(bytes, 0);
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), mInfo.mInternalFormat, GLsizei(desc.mWidth),
                                   GLsizei(desc.mHeight), 0, GLsizei(bytes), zeros.data());
        } else {
            // Storage only: lockable levels are sent below, targets are drawn.
            GLenum format = mInfo.mUpload == eUploadDirect ? mInfo.mFormat : GL_RGBA;
            // Block formats that are decoded on the CPU fall through to RGBA bytes, the same
            // layout Upload sends for them later.
            GLenum type = mInfo.mUpload == eUploadDirect    ? mInfo.mType
                          : mInfo.mUpload == eUploadToFloat ? GL_FLOAT
                                                            : GL_UNSIGNED_BYTE;
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(mInfo.mInternalFormat), GLsizei(desc.mWidth),
                         GLsizei(desc.mHeight), 0, format, type, nullptr);
        }
        if (!IsRenderTarget()) {
            Copy& copy = mCopies[level];
            copy.mPitch = mLayout.RowBytes(desc.mWidth);
            copy.mBytes.assign(size_t(copy.mPitch) * mLayout.RowCount(desc.mHeight), 0);
            // Storage made from a null pointer has undefined contents; sending the zeroed copy
            // makes GL and the CPU agree from the start.
            if (mInfo.mUpload != eUploadCompressed)
                Upload(level);
        }
    }
    return glGetError() == GL_NO_ERROR;
}

// Sends the whole level from its CPU copy, even when a small rectangle was locked, because Copy
// does not record the rectangle. The four paths differ in whether the bytes go as they are or are
// first turned into RGBA.
void GLTexture::Upload(uint32_t level)
{
    const GfxSurfaceDesc& desc = mLevels[level]->Desc();
    const Copy& copy = mCopies[level];
    const uint32_t width = desc.mWidth, height = desc.mHeight;
    mpDevice->BindForUpload(mTexture);
    switch (mInfo.mUpload) {
    case eUploadDirect:
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(width), GLsizei(height), mInfo.mFormat, mInfo.mType,
                        copy.mBytes.data());
        break;
    case eUploadCompressed:
        glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(width), GLsizei(height),
                                  mInfo.mInternalFormat, GLsizei(copy.mBytes.size()), copy.mBytes.data());
        break;
    case eUploadDecodeBlocks: {
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        // One decoded block: 16 texels of 4 bytes, row by row.
        uint8_t block[64];
        const size_t blockBytes = BlockCompression::BlockBytes(mFormat);
        // Partial blocks at the right edge count as whole ones: a width of 6 gives (6 + 3) / 4 = 2
        // blocks per row.
        for (uint32_t by = 0; by < mLayout.RowCount(height); ++by)
            for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
                BlockCompression::DecodeBlock(mFormat, copy.mBytes.data() + size_t(by) * copy.mPitch + bx * blockBytes,
                                              block);
                // Clips the block to the level, or the copy would run past rgba. At width 6 the
                // second block starts at x = 4 and gives only its first two columns.
                for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                    for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                        std::memcpy(&rgba[(size_t(by * 4 + y) * width + bx * 4 + x) * 4], &block[(y * 4 + x) * 4], 4);
            }
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE,
                        rgba.data());
        break;
    }
    case eUploadToRGBA8:
    case eUploadToFloat: {
        const bool bytes = mInfo.mUpload == eUploadToRGBA8;
        const SurfaceFormat to = bytes ? eFormatA8B8G8R8 : eFormatA32B32G32R32F;
        // Converted rows are packed without padding, so a float row 5 texels wide takes 80 bytes,
        // while the source rows stay one pitch apart. Both texel sizes keep rows at multiples of
        // four bytes, as GL's default unpack alignment expects.
        const size_t texel = bytes ? 4 : 16;
        std::vector<uint8_t> rows(size_t(width) * height * texel);
        for (uint32_t y = 0; y < height; ++y)
            TexelCodec::ConvertRow(mFormat, copy.mBytes.data() + size_t(y) * copy.mPitch, to,
                                   rows.data() + size_t(y) * width * texel, width);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(width), GLsizei(height), GL_RGBA,
                        bytes ? GL_UNSIGNED_BYTE : GL_FLOAT, rows.data());
        break;
    }
    }
}

uint32_t GLTexture::SetLOD(uint32_t lod)
{
    uint32_t previous = mLod;
    // Only managed textures have an adjustable level of detail; others return the current value
    // unchanged.
    if (!mpDevice || mPool != ePoolManaged)
        return previous;
    // Clamped to the smallest level: asking for 9 on a chain of four gives 3. Raising the base
    // level makes sampling start there, while the larger levels stay stored.
    mLod = std::min(lod, uint32_t(mLevels.size() - 1));
    if (MakeCurrent()) {
        mpDevice->BindForUpload(mTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, GLint(mLod));
    }
    return previous;
}

GfxResult GLTexture::GetLevelDesc(uint32_t level, GfxSurfaceDesc& out)
{
    if (!mpDevice || level >= mLevels.size())
        return eResultInvalidCall;
    out = mLevels[level]->Desc();
    return eResultOk;
}

GfxResult GLTexture::GetSurfaceLevel(uint32_t level, GfxSurface** out)
{
    if (out == nullptr)
        return eResultInvalidCall;
    *out = nullptr;
    if (!mpDevice || level >= mLevels.size())
        return eResultInvalidCall;
    // The reference handed to the caller is the texture's own, and releasing the level gives it
    // back.
    AddRef();
    *out = mLevels[level].get();
    return eResultOk;
}

GfxResult GLTexture::LockRect(uint32_t level, GfxLockedRect& out, const GfxRect* rect, uint32_t lockFlags)
{
    GfxRect area;
    // The order of these tests matters: the level range and the render-target test come before
    // mCopies is indexed. Locks are kept per level, so different levels can be locked together,
    // but each only once.
    if (!mpDevice || level >= mLevels.size() || IsRenderTarget() || mCopies[level].mbLocked ||
        !mLevels[level]->ResolveRect(rect, area))
        return eResultInvalidCall;
    Copy& copy = mCopies[level];
    out.mPitch = int32_t(copy.mPitch);
    // The caller writes straight into the CPU copy; GL sees none of it until UnlockRect.
    out.mpBits = copy.mBytes.data() + size_t(area.mTop / int32_t(mLayout.mBlockHeight)) * copy.mPitch +
                 size_t(area.mLeft / int32_t(mLayout.mBlockWidth)) * mLayout.mBlockBytes;
    copy.mbLocked = true;
    // Remembered for UnlockRect, which skips the upload when the caller promised only to read.
    copy.mbReadOnly = (lockFlags & eLockReadOnly) != 0;
    return eResultOk;
}

GfxResult GLTexture::UnlockRect(uint32_t level)
{
    if (!mpDevice || level >= mLevels.size() || IsRenderTarget() || !mCopies[level].mbLocked)
        return eResultInvalidCall;
    mCopies[level].mbLocked = false;
    if (!mCopies[level].mbReadOnly && MakeCurrent())
        Upload(level);
    return eResultOk;
}

// ---- buffers ----

GLBufferMemory::~GLBufferMemory()
{
    // Needs the context current. GLBuffer's destructor sees to that, or clears the name first.
    if (mBuffer)
        glDeleteBuffers(1, &mBuffer);
}

// Expects the caller to have made the context current, as this class does not know the device.
bool GLBufferMemory::Allocate(uint32_t target)
{
    mTarget = target;
    while (glGetError() != GL_NO_ERROR) {
    }
    mBytes.assign(mDesc.mSize, 0);
    glGenBuffers(1, &mBuffer);
    // The copy-write binding point is used for all transfers, so the vertex and index bindings
    // that draws rely on stay untouched.
    glBindBuffer(GL_COPY_WRITE_BUFFER, mBuffer);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(mDesc.mSize), mBytes.data(),
                 (mDesc.mUsage & eUsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    return glGetError() == GL_NO_ERROR;
}

GfxResult GLBufferMemory::Lock(uint32_t offset, uint32_t size, void** out, uint32_t lockFlags)
{
    if (out == nullptr)
        return eResultInvalidCall;
    *out = nullptr;
    if (!GfxCheckBufferLock(mDesc, mbLocked, offset, size, lockFlags))
        return eResultInvalidCall;
    bool readOnly = (lockFlags & eLockReadOnly) != 0;
    bool discard = (lockFlags & eLockDiscard) != 0;
    mbLocked = true;
    mbDiscard = discard;
    // A read-only lock records an empty range, so without a discard Unlock has nothing to send.
    mLockOffset = readOnly ? 0 : offset;
    mLockSize = readOnly ? 0 : size;
    *out = mBytes.data() + offset;
    return eResultOk;
}

GfxResult GLBufferMemory::Unlock()
{
    if (!mbLocked)
        return eResultInvalidCall;
    mbLocked = false;
    // Without a GL buffer the lock simply ends, and the bytes stay in the CPU copy.
    if (mBuffer == 0)
        return eResultOk;
    glBindBuffer(GL_COPY_WRITE_BUFFER, mBuffer);
    // A discard orphans the storage, so draws still reading the old contents never wait.
    if (mbDiscard)
        glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(mDesc.mSize), nullptr, GL_DYNAMIC_DRAW);
    // Orphaned storage has undefined contents, so a partial discard must resend everything.
    // Locking 256 bytes of a 1024-byte buffer with discard sends all 1024, keeping the rest as the
    // copy has it; without discard only the 256 go.
    if (mbDiscard && mLockSize < mDesc.mSize)
        glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(mDesc.mSize), mBytes.data());
    else if (mLockSize > 0)
        glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(mLockOffset), GLsizeiptr(mLockSize),
                        mBytes.data() + mLockOffset);
    return eResultOk;
}

template <class Interface>
GLBuffer<Interface>::~GLBuffer()
{
    // The mMemory member is destroyed after this body and deletes whatever name it still holds. So
    // the context is made current here, or the name is dropped when that fails.
    if (!MakeCurrent())
        mMemory.Forget();
}

template <class Interface>
GfxDevice* GLBuffer<Interface>::GetDevice()
{
    return mpDevice;
}

template <class Interface>
GfxResult GLBuffer<Interface>::Lock(uint32_t offset, uint32_t size, void** out, uint32_t lockFlags)
{
    // The caller's pointer is cleared on this path too, matching what GLBufferMemory::Lock does
    // when it refuses.
    if (!mpDevice) {
        if (out)
            *out = nullptr;
        return eResultInvalidCall;
    }
    return mMemory.Lock(offset, size, out, lockFlags);
}

template <class Interface>
GfxResult GLBuffer<Interface>::Unlock()
{
    if (!MakeCurrent())
        return eResultInvalidCall;
    return mMemory.Unlock();
}

// The member templates are defined in this source file, so other sources can link only to the
// kinds instantiated here; a new buffer interface needs its own line.
template class GLBuffer<GfxVertexBuffer>;
template class GLBuffer<GfxIndexBuffer>;

// ---- declarations, shaders, queries ----

GfxDevice* GLVertexDeclaration::GetDevice()
{
    return mpDevice;
}

GfxResult GLVertexDeclaration::GetDeclaration(GfxVertexElement* out, uint32_t& count)
{
    if (!mpDevice)
        return eResultInvalidCall;
    return GfxCopyDeclaration(mElements, out, count);
}

// Vertex shaders pass empty text to the light-slot and value-form members, since only pixel
// programs have forms. Both are built from the parameter, not from mText, which is declared after
// them and filled only in the body.
GLShader::GLShader(GLDevice* device, GfxShaderKind kind, GfxShaderVersion version, uint32_t shader, uint32_t serial,
                   std::string_view text)
    : GLResource(device, ePoolManaged), mKind(kind), mVersion(version), mShader(shader), mSerial(serial),
      mLightSlots(kind == eShaderPixel ? text : std::string_view()),
      mValueForms(kind == eShaderPixel ? text : std::string_view())
{
    if (kind == eShaderPixel)
        mText = text;
}

GLShader::~GLShader()
{
    if (MakeCurrent()) {
        // Cached programs are dropped by serial, before the shader names are deleted and become
        // free for GL to reuse. The shader as written is not among the form entries, so it is
        // deleted separately.
        mpDevice->ForgetPrograms(mSerial);
        glDeleteShader(mShader);
        for (const auto& [form, shader] : mFormShaders.Entries())
            glDeleteShader(shader);
    }
}

GfxDevice* GLShader::GetDevice()
{
    return mpDevice;
}

GLQuery::~GLQuery()
{
    if (MakeCurrent() && mQuery)
        glDeleteQueries(1, &mQuery);
}

GfxDevice* GLQuery::GetDevice()
{
    return mpDevice;
}

GfxResult GLQuery::Issue(uint32_t issueFlags)
{
    // Unknown bits and an empty request are refused. Begin and end may come in one call, which
    // runs both steps in that order and leaves a finished query that counted nothing.
    if (!MakeCurrent() || (issueFlags & ~uint32_t(eIssueBegin | eIssueEnd)) != 0 || issueFlags == 0)
        return eResultInvalidCall;
    if (issueFlags & eIssueBegin) {
        // GL allows one active GL_SAMPLES_PASSED query at a time, so the device is asked first and
        // may refuse. Beginning again after an end is allowed and discards the earlier result.
        if (mState == eBuilding || !mpDevice->BeginOcclusion(this))
            return eResultInvalidCall;
        glBeginQuery(GL_SAMPLES_PASSED, mQuery);
        mState = eBuilding;
    }
    if (issueFlags & eIssueEnd) {
        if (mState == eBuilding) {
            glEndQuery(GL_SAMPLES_PASSED);
            mpDevice->EndOcclusion(this);
        } else {
            // An end without a begin counts nothing.
            glBeginQuery(GL_SAMPLES_PASSED, mQuery);
            glEndQuery(GL_SAMPLES_PASSED);
        }
        mState = eIssued;
    }
    return eResultOk;
}

GfxResult GLQuery::GetData(void* data, uint32_t size, uint32_t getDataFlags)
{
    // A null pointer with size 0 is a plain poll: it tells whether the result is ready without
    // fetching it. A real buffer must hold at least the four bytes of the count.
    if (!MakeCurrent() || mState != eIssued || (data != nullptr && size < GetDataSize()) ||
        (data == nullptr && size != 0))
        return eResultInvalidCall;
    GLuint available = 0;
    glGetQueryObjectuiv(mQuery, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) {
        // Without a flush the query's commands may still sit unsent, and a caller that polls in a
        // loop could wait for them without end.
        if (getDataFlags & eGetDataFlush)
            glFlush();
        // Means not ready yet rather than failed; the state stays eIssued, so the caller can ask
        // again.
        return eResultFalse;
    }
    GLuint samples = 0;
    glGetQueryObjectuiv(mQuery, GL_QUERY_RESULT, &samples);
    if (data) {
        uint32_t value = samples;
        // Copied bytewise, so the caller's buffer needs no particular alignment.
        std::memcpy(data, &value, sizeof(value));
    }
    return eResultOk;
}

/*
 * Keeps the state of one texture of a mesh object: the texture it started with, the one in use
 * now, and the values it is drawn with. Asking for the texture object also hooks a listener onto
 * that texture. When the texture reports a change, or another one is set, the hook is dropped and
 * the owner is marked with eDirtyTextures; the next request hooks on again. The listener's
 * mpTexture and the instance's mpTextureListener record the same link and have to be set and
 * cleared together.
 */
#include "renderobjects/meshobject/RenderObject_Mesh.h"

#include "core/object/FunctionBase.h"
#include "scene/agents/Agent.h"

// The change callback a texture instance keeps on its texture. The texture's
// list does not own it (the instance does), so the texture clearing its
// callbacks only unlinks it.
class RenderObject_Mesh::TextureInstance::Listener : public FunctionBase {
public:
    explicit Listener(TextureInstance* instance) : mpInstance(instance) { SetNotOwned(true); }
    // The texture's list holds a bare pointer to this object, so it has to be taken out before the
    // memory goes.
    ~Listener() override
    {
        if (IsLinked())
            Unlink();
    }

    void* GetTarget() const override { return mpInstance; }
    // Compares identity, so Remove takes out this very listener and not one that another instance
    // put on the same texture.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void*, MetaClassDescription*) override { mpInstance->OnTextureChanged(); }

    bool IsLinked() const { return mpTexture != nullptr; }
    // Needs a linked listener, since mpTexture is used without a test; callers check IsLinked
    // first.
    void Unlink()
    {
        mpTexture->GetLoadCallbacks().Remove(this);
        mpTexture = nullptr;
    }

    TextureInstance* mpInstance;
    Z6Texture* mpTexture = nullptr;
};

RenderObject_Mesh::TextureInstance::TextureInstance() = default;

RenderObject_Mesh::TextureInstance::TextureInstance(const TextureInstance& other) : KeyCallbackTarget(other)
{
    CopyFrom(other);
}

RenderObject_Mesh::TextureInstance& RenderObject_Mesh::TextureInstance::operator=(const TextureInstance& other)
{
    // Assigning to itself would only drop the link. Otherwise the old link must go first, or
    // GetTextureObject would take the instance as already listening and not hook onto the new
    // texture.
    if (this != &other) {
        StopListening();
        CopyFrom(other);
    }
    return *this;
}

RenderObject_Mesh::TextureInstance::~TextureInstance()
{
    StopListening();
}

// Fields are copied by hand, so a new one has to be added here as well. The listener is left out
// because it points back to its own instance; owner and index are taken over as they are.
void RenderObject_Mesh::TextureInstance::CopyFrom(const TextureInstance& other)
{
    mhTexture = other.mhTexture;
    mName = other.mName;
    mLightingGroup = other.mLightingGroup;
    mLightGroupIndex = other.mLightGroupIndex;
    mbHasLightmap = other.mbHasLightmap;
    mbHasNonLightmap = other.mbHasNonLightmap;
    mbThirdFlag = other.mbThirdFlag;
    mbHidden = other.mbHidden;
    mbOverridden = other.mbOverridden;
    mRenderScale = other.mRenderScale;
    mAlphaMode = other.mAlphaMode;
    // FloatField has no const form; the cast is only used to read from the other instance.
    for (int slot = 0; slot < eFloatSlotCount; ++slot)
        FloatField(slot) = const_cast<TextureInstance&>(other).FloatField(slot);
    mAlpha = other.mAlpha;
    mAlphaRef = other.mAlphaRef;
    mGlowIntensity = other.mGlowIntensity;
    mBumpScale = other.mBumpScale;
    mLightIntensityDiffuse = other.mLightIntensityDiffuse;
    mLightIntensitySpecular = other.mLightIntensitySpecular;
    mLightIntensity = other.mLightIntensity;
    mLightColorDiffuse = other.mLightColorDiffuse;
    mBoundingSphere = other.mBoundingSphere;
    mBoundingBox = other.mBoundingBox;
    mAnimated = other.mAnimated;
    mpOwner = other.mpOwner;
    mIndex = other.mIndex;
    mhCurrentTexture = other.mhCurrentTexture;
    mpExternalSource = other.mpExternalSource;
    // The copy listens only once it is asked for the texture object.
}

// The slot is not checked and must lie from 0 to eFloatSlotCount - 1. Slot 2, for example, is
// mScaleU.
float& RenderObject_Mesh::TextureInstance::FloatField(int slot)
{
    float* const fields[eFloatSlotCount] = {
        &mMoveU,  &mMoveV,        &mScaleU,       &mScaleV, &mScaleOriginU,  &mScaleOriginV, &mShearU,
        &mShearV, &mShearOriginU, &mShearOriginV, &mRotate, &mRotateOriginU, &mRotateOriginV};
    return *fields[slot];
}

void RenderObject_Mesh::TextureInstance::Init(RenderObject_Mesh* owner, int index, const D3DMesh::Texture& record)
{
    mpOwner = owner;
    mhTexture = record.mName;
    mhCurrentTexture = record.mName;
    mName = Symbol(record.mName.GetObjectName().c_str());
    mIndex = index;
    mBoundingSphere = record.mBoundingSphere;
    mBoundingBox = record.mBoundingBox;
    mbHasLightmap = record.mbHasLightmap;
    mbHasNonLightmap = record.mbHasNonLightmap;
    mbThirdFlag = false;
    mLightGroupIndex = -1;
    // The object is requested now and the result dropped; listening starts only in
    // GetTextureObject.
    mhTexture.GetObject();
}

void RenderObject_Mesh::TextureInstance::Release()
{
    // The property set's callbacks target this instance, so they are removed while the owner is
    // still known.
    if (mpOwner)
        if (PropertySet* props = mpOwner->GetAgentPropertySet())
            props->RemoveAllCallbacks(this);
    StopListening();
    mpOwner = nullptr;
    mIndex = -1;
}

// The listener object is kept for reuse and only unlinked, so a second call changes nothing.
void RenderObject_Mesh::TextureInstance::StopListening()
{
    if (mpListener && mpListener->IsLinked())
        mpListener->Unlink();
    mpTextureListener = nullptr;
}

void RenderObject_Mesh::TextureInstance::SetTexture(const Handle<Z6Texture>& texture)
{
    if (texture == mhCurrentTexture)
        return;
    StopListening();
    mhCurrentTexture = texture;
    if (mpOwner)
        mpOwner->SetDirty(eDirtyTextures);
}

Z6Texture* RenderObject_Mesh::TextureInstance::GetTextureObject()
{
    Z6Texture* texture = mhCurrentTexture.GetObject();
    // mpTextureListener guards against adding the listener twice. If the texture is not available,
    // nothing is hooked and the next call tries again.
    if (texture && !mpTextureListener) {
        if (!mpListener)
            mpListener = std::make_unique<Listener>(this);
        mpListener->mpTexture = texture;
        texture->GetLoadCallbacks().Add(mpListener.get());
        mpTextureListener = texture;
    }
    return texture;
}

void RenderObject_Mesh::TextureInstance::OnTextureChanged()
{
    // The texture drops its callbacks right after calling them.
    if (mpListener)
        mpListener->mpTexture = nullptr;
    mpTextureListener = nullptr;
    if (mpOwner)
        mpOwner->SetDirty(eDirtyTextures);
}

// A handle that gives no object ends the override and brings back the texture from Init.
void RenderObject_Mesh::TextureInstance::SetOverrideTexture(const Handle<Z6Texture>& texture)
{
    if (texture.GetObject()) {
        mbOverridden = true;
        SetTexture(texture);
    } else {
        mbOverridden = false;
        SetTexture(mhTexture);
    }
}

void RenderObject_Mesh::TextureInstance::SetHidden(bool hidden)
{
    mbHidden = hidden;
    mbOverridden = true;
}

void RenderObject_Mesh::TextureInstance::SetExternalSource(MovieTextureSource* source)
{
    if (source == mpExternalSource)
        return;
    mpExternalSource = source;
    if (mpOwner)
        mpOwner->SetDirty(eDirtyTextures);
}

// An unchanged value marks nothing. The caller's bit says what the owner must refresh.
void RenderObject_Mesh::TextureInstance::SetFloat(float& field, float value, uint32_t bit)
{
    if (field == value)
        return;
    field = value;
    if (mpOwner)
        mpOwner->SetDirty(bit);
}

void RenderObject_Mesh::TextureInstance::SetLightColorDiffuse(const Color& color)
{
    if (color == mLightColorDiffuse)
        return;
    // The given alpha is dropped: (0.2, 0.4, 0.6, 0.5) is stored with alpha 1.
    mLightColorDiffuse = Color(color.r, color.g, color.b, 1.0f);
    if (mpOwner)
        mpOwner->SetDirty(eDirtyLighting);
}

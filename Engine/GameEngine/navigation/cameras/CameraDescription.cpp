// The "Camera" type as reflection sees it: the scenes' camera type, whose
// objects are this library's cameras, with the reflected member list and a
// lifecycle that makes them.
#include <new>

#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "navigation/cameras/NavigationCamera.h"

namespace {

// The upcast to Camera happens before the pointer turns into void*, because code holding the
// untyped address treats it as a Camera. If the Camera part does not start the object, the two
// addresses differ, and returning the plain NavigationCamera pointer would break every later cast.
void* NewCamera()
{
    return static_cast<Camera*>(new NavigationCamera);
}

void ConstructCamera(void* address)
{
    if (address)
        ::new (address) NavigationCamera;
}

// A copy takes the settings, the matrices and the agent, but joins neither
// the agent's node nor its keys nor its scene's camera stack: those places
// belong to the source.
void CopyConstructCamera(void* address, const void* source)
{
    if (!address)
        return;
    // The copy is first built with its defaults and then overwritten, so a null source still
    // leaves a complete default camera at the address.
    NavigationCamera* copy = ::new (address) NavigationCamera;
    // The source comes in as a Camera address, so it is cast to Camera first and only then down to
    // NavigationCamera. Going straight from void* would skip the pointer adjustment between the
    // two.
    if (source)
        copy->CopySettingsFrom(*static_cast<const NavigationCamera*>(static_cast<const Camera*>(source)));
}

// The slots are filled by position, so their order has to follow the fields of MetaLifecycleTable.
// The table has static storage because the class description keeps its address.
constexpr MetaLifecycleTable kCameraLifecycle = {
    &NewCamera,           &MetaLifecycleAbstract<Camera>::Delete,  &ConstructCamera,
    &CopyConstructCamera, &MetaLifecycleAbstract<Camera>::Destroy, nullptr};

} // namespace

// Copies field by field rather than by assignment, so that membership in lists and nodes is left
// out. A setting added to the class must be added here too, or copies silently keep its default.
void NavigationCamera::CopySettingsFrom(const NavigationCamera& source)
{
    mView = source.mView;
    mProjection = source.mProjection;
    // The frame stamp travels with the matrix: a copy used in the same frame keeps the copied
    // projection, and in a later frame UpdateProjection rebuilds it.
    mProjectionFrame = source.mProjectionFrame;
    mpAgent = source.mpAgent;
    mpScene = source.mpScene;
    mHFOV = source.mHFOV;
    mNearClip = source.mNearClip;
    mFarClip = source.mFarClip;
    // Requests still waiting for their partner are carried over. If the source runs from 0.1 to
    // 100 and holds a refused near clip of 200, setting a far clip of 500 on the copy applies
    // both.
    mRequestedNearClip = source.mRequestedNearClip;
    mRequestedFarClip = source.mRequestedFarClip;
    mbCullObjects = source.mbCullObjects;
    mbCustomProjection = source.mbCustomProjection;
    mbProjectionLocked = source.mbProjectionLocked;
    mOrthoLeft = source.mOrthoLeft;
    mOrthoRight = source.mOrthoRight;
    mOrthoBottom = source.mOrthoBottom;
    mOrthoTop = source.mOrthoTop;
    mOrthoNear = source.mOrthoNear;
    mOrthoFar = source.mOrthoFar;
    mFXColorActive = source.mFXColorActive;
    mFXColor = source.mFXColor;
    mFXColorOpacity = source.mFXColorOpacity;
    mFXLevelsActive = source.mFXLevelsActive;
    mFXLevelsBlack = source.mFXLevelsBlack;
    mFXLevelsWhite = source.mFXLevelsWhite;
    mFXLevelsIntensity = source.mFXLevelsIntensity;
    mFXLevelsSaturationR = source.mFXLevelsSaturationR;
    mFXLevelsSaturationG = source.mFXLevelsSaturationG;
    mFXLevelsSaturationB = source.mFXLevelsSaturationB;
    mFXLevelsSaturationRGB = source.mFXLevelsSaturationRGB;
    mFXRadialBlurActive = source.mFXRadialBlurActive;
    mFXRadialBlurInnerRadius = source.mFXRadialBlurInnerRadius;
    mFXRadialBlurOuterRadius = source.mFXRadialBlurOuterRadius;
    mFXRadialBlurIntensity = source.mFXRadialBlurIntensity;
    mFXRadialBlurTint = source.mFXRadialBlurTint;
    mFXRadialBlurTintIntensity = source.mFXRadialBlurTintIntensity;
    mFXRadialBlurScale = source.mFXRadialBlurScale;
    mbFXMotionBlurActive = source.mbFXMotionBlurActive;
    mFXMotionBlurIntensity = source.mFXMotionBlurIntensity;
    mbFXMotionBlurMoveThresholdActive = source.mbFXMotionBlurMoveThresholdActive;
    mFXMotionBlurMoveThreshold = source.mFXMotionBlurMoveThreshold;
    mbFXMotionBlurRotateThresholdActive = source.mbFXMotionBlurRotateThresholdActive;
    mFXMotionBlurRotateThreshold = source.mFXMotionBlurRotateThreshold;
    mbFXDelayMotionBlur = source.mbFXDelayMotionBlur;
    // The local planes hold state that the view update does not recreate. The world planes are
    // derived from them again at the next UpdateView, and the object planes stay as copied until
    // SetLocalFrustum is called.
    for (int side = 0; side < eFrustumSideCount; ++side) {
        mLocalPlanes[side] = source.mLocalPlanes[side];
        mWorldPlanes[side] = source.mWorldPlanes[side];
        mObjectPlanes[side] = source.mObjectPlanes[side];
    }
    // Set outright instead of copied, so the first use of the copy derives its view and world
    // planes from the node as it is then.
    mbViewDirty = true;
    mDOFNear = source.mDOFNear;
    mDOFFar = source.mDOFFar;
    mDOFNearRamp = source.mDOFNearRamp;
    mDOFFarRamp = source.mDOFFarRamp;
    mbDOFEnabled = source.mbDOFEnabled;
}

// Fills the shared Camera description with the members that object data may name, then gives it
// the size and lifecycle of NavigationCamera.
void NavigationCamera::RegisterDescription()
{
    // A description that already has a member was filled by an earlier call. Going on would add
    // the same static entries a second time.
    MetaClassDescription* d = GetMetaClassDescription<Camera>();
    if (d->mFirstMember)
        return;
    // Offsets from the scenes' camera, which is what object data points at.
    const NavigationCamera probe;
    // Offsets are measured on a live object as the distance from its Camera part to each field.
    // Only these differences outlive the probe, so its values do not matter.
    const char* base = reinterpret_cast<const char*>(static_cast<const Camera*>(&probe));
    auto offset = [&](const auto& field) {
        return static_cast<uint32_t>(reinterpret_cast<const char*>(&field) - base);
    };
    const auto floatType = &GetMetaClassDescription<float>;
    const auto boolType = &GetMetaClassDescription<bool>;
    const auto colorType = &GetMetaClassDescription<Color>;
    // Static, because the description is given the addresses of these entries and outlives this
    // call. The count 23 appears here, in the rows and in the loop, and the three must change
    // together.
    static MetaMemberDescription sMembers[23];
    const MetaMemberRow rows[23] = {
        {"mpAgent", offset(probe.mpAgent), 0, &GetMetaClassDescription<Ptr<PtrBase>>},
        {"mHFOV", offset(probe.mHFOV), 0, floatType},
        {"mNearClip", offset(probe.mNearClip), 0, floatType},
        {"mFarClip", offset(probe.mFarClip), 0, floatType},
        {"mDOFNear", offset(probe.mDOFNear), 0, floatType},
        {"mDOFFar", offset(probe.mDOFFar), 0, floatType},
        {"mDOFNearRamp", offset(probe.mDOFNearRamp), 0, floatType},
        {"mDOFFarRamp", offset(probe.mDOFFarRamp), 0, floatType},
        {"mbDOFEnabled", offset(probe.mbDOFEnabled), 0, boolType},
        {"mFXColorActive", offset(probe.mFXColorActive), 0, boolType},
        {"mFXColor", offset(probe.mFXColor), 0, colorType},
        {"mFXColorOpacity", offset(probe.mFXColorOpacity), 0, floatType},
        {"mFXLevelsActive", offset(probe.mFXLevelsActive), 0, boolType},
        {"mFXLevelsBlack", offset(probe.mFXLevelsBlack), 0, floatType},
        {"mFXLevelsWhite", offset(probe.mFXLevelsWhite), 0, floatType},
        {"mFXLevelsIntensity", offset(probe.mFXLevelsIntensity), 0, floatType},
        {"mFXRadialBlurActive", offset(probe.mFXRadialBlurActive), 0, boolType},
        {"mFXRadialBlurInnerRadius", offset(probe.mFXRadialBlurInnerRadius), 0, floatType},
        {"mFXRadialBlurOuterRadius", offset(probe.mFXRadialBlurOuterRadius), 0, floatType},
        {"mFXRadialBlurIntensity", offset(probe.mFXRadialBlurIntensity), 0, floatType},
        {"mFXRadialBlurTint", offset(probe.mFXRadialBlurTint), 0, colorType},
        {"mFXRadialBlurTintIntensity", offset(probe.mFXRadialBlurTintIntensity), 0, floatType},
        {"mFXRadialBlurScale", offset(probe.mFXRadialBlurScale), 0, floatType},
    };
    for (int i = 0; i < 23; ++i)
        d->AddMember(&sMembers[i], rows[i].mName, rows[i].mOffset, rows[i].mFlags, rows[i].mType);
    // The size is that of the whole NavigationCamera, although the description belongs to Camera,
    // since that is the object the lifecycle functions construct.
    d->mSize = sizeof(NavigationCamera);
    d->mLifecycle = &kCameraLifecycle;
}

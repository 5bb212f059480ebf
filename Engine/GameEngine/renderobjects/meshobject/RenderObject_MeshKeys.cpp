/*
 * Ties a mesh render object to the properties of its agent. The defaults are written to the
 * renderable module's property file, and attaching an agent registers a setter for the keys the
 * object listens to, then runs the callbacks once so that stored values arrive by the same path as
 * later changes. Setters whose values are baked into a draw block raise a change bit, which the
 * draw uses to rebuild that block; new light groups instead withdraw mbPreparedToDraw. Texture and
 * light map overrides act only on a prepared object, whose instances they first reset and then
 * change. Vertex alpha is read and adjusted in a mesh instance's own buffer where it has one,
 * otherwise in the mesh.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"

namespace {

// CreateModuleProps stores defaults under these names and SetAgent listens on the same symbols. A
// changed string would no longer match properties saved under the old one.
const Symbol kD3DMesh("D3D Mesh");
const Symbol kD3DMeshList("D3D Mesh List");
const Symbol kCameraFacing("Camera Facing");
const Symbol kCameraFacingType("Camera Facing Type");
const Symbol kGlobalScale("Render Global Scale");
const Symbol kAxisScale("Render Axis Scale");
const Symbol kLayer("Render Layer");
const Symbol kDepthTest("Render Depth Test");
const Symbol kDepthWrite("Render Depth Write");
const Symbol kDepthWriteAlpha("Render Depth Write Alpha");
const Symbol k3DAlpha("Render 3D Alpha");
const Symbol kVertexShader("Render Vertex Shader");
const Symbol kPixelShader("Render Pixel Shader");
const Symbol kTextureOverrides("Render Texture Overrides");
const Symbol kLightMapOverrides("Render LightMap Overrides");
const Symbol kLightingGroups("Render Lighting Groups");
const Symbol kConstantAlpha("Render Constant Alpha");
const Symbol kColorWrite("Render Color Write");
const Symbol kForceAsAlpha("Render Force As Alpha");
const Symbol kReceiveShadowsIntensityUnused("Render Receive Shadows Intensity");
const Symbol kDepthTestFunction("Render Depth Test Function");
const Symbol kShareSkeleton("Render Share Skeleton With Agent");
const Symbol kCull("Render Cull");
const Symbol kCastShadow("Cast Shadow");
const Symbol kReceiveShadows("Receive Shadows");
// The key that drives SetReceiveShadowsIntensity, with a float default. It is easily confused with
// "Render Receive Shadows Intensity" above, whose default is a bool.
const Symbol kReceiveShadowIntensity("Receive Shadow Intensity");
const Symbol kHighQualityShadow("High Quality Shadow");
const Symbol kFogOverride("Fog Override settings");
const Symbol kFogEnabled("Fog Mesh Enabled");
const Symbol kFogColor("Fog Mesh Color");
const Symbol kFogNear("Fog Mesh Near Plane");
const Symbol kFogFar("Fog Mesh Far Plane");
const Symbol kMotionBlur("Motion Blur Enabled");
const Symbol kCast2DShadow("Cast 2D Shadow");
const Symbol kFXCartoon("Render FX Cartoon");
const Symbol kSortedAlpha("Render Sorted Alpha");
const Symbol kSortedAlphaRef("Render Sorted Alpha Ref");
const Symbol kSpecularFresnel("Render Specular Fresnel");
const Symbol kFXColorEnabled("Render FX Color Enabled");
const Symbol kEmissionColor("Render Emission Color");
const Symbol kColorCorrection("Render Color Correction");
const Symbol kAlphaMultiply("Render Constant Alpha Multiply");
const Symbol kAmbientOcclusion("Render Ambient Occlusion");
const Symbol kAmbientOcclusionFalloff("Render Ambient Occlusion Falloff");
const Symbol kAmbientOcclusionLightmap("Render Ambient Occlusion Lightmap");
const Symbol kDiffuseColor("Render Diffuse Color");

} // namespace

// Builds the whole set in memory and writes it once at the end. The values are spelled in the type
// their setter takes, such as -1.0f for SetConstantAlpha(float), so a new key needs the same care.
void RenderObject_Mesh::CreateModuleProps()
{
    PropertySet props;
    props.SetKeyValue(kD3DMesh, Handle<D3DMesh>(), true);
    props.SetKeyValue(kD3DMeshList, DCArray<Handle<D3DMesh>>(), true);
    props.SetKeyValue(kCameraFacing, false, true);
    props.SetKeyValue(kCameraFacingType, CameraFacingTypes{}, true);
    props.SetKeyValue(kGlobalScale, 1.0f, true);
    props.SetKeyValue(kAxisScale, Vector3(1.0f, 1.0f, 1.0f), true);
    props.SetKeyValue(kLayer, int32_t(0), true);
    props.SetKeyValue(kDepthTest, true, true);
    props.SetKeyValue(kDepthWrite, true, true);
    props.SetKeyValue(kDepthWriteAlpha, false, true);
    props.SetKeyValue(k3DAlpha, false, true);
    props.SetKeyValue(kVertexShader, String(), true);
    props.SetKeyValue(kPixelShader, String(), true);
    props.SetKeyValue(kTextureOverrides, Map<String, String>(), true);
    props.SetKeyValue(kLightMapOverrides, Map<String, String>(), true);
    props.SetKeyValue(kLightingGroups, Map<Symbol, Symbol>(), true);
    // Negative means no constant alpha: SetConstantAlpha then switches mbConstantAlpha off, and
    // the draw uses a factor of 1.
    props.SetKeyValue(kConstantAlpha, -1.0f, true);
    props.SetKeyValue(kColorWrite, true, true);
    props.SetKeyValue(kForceAsAlpha, false, true);
    props.SetKeyValue(kReceiveShadowsIntensityUnused, false, true);
    // Ends up unchanged as the depth function state, through mZFunc.mZTestType in
    // SetTriangleSetRenderStates.
    props.SetKeyValue(kDepthTestFunction, ZTestFunction{4}, true);
    props.SetKeyValue(kShareSkeleton, String(), true);
    props.SetKeyValue(kCull, true, true);
    props.SetKeyValue(kCastShadow, false, true);
    props.SetKeyValue(kReceiveShadows, true, true);
    props.SetKeyValue(kReceiveShadowIntensity, 1.0f, true);
    props.SetKeyValue(kHighQualityShadow, false, true);
    props.SetKeyValue(kFogOverride, false, true);
    props.SetKeyValue(kFogEnabled, false, true);
    props.SetKeyValue(kFogColor, Color(1.0f, 1.0f, 1.0f, 1.0f), true);
    props.SetKeyValue(kFogNear, 1.0f, true);
    props.SetKeyValue(kFogFar, 20.0f, true);
    props.SetKeyValue(kMotionBlur, true, true);
    props.SetKeyValue(kCast2DShadow, false, true);
    props.SetKeyValue(kFXCartoon, false, true);
    props.SetKeyValue(kSortedAlpha, false, true);
    props.SetKeyValue(kSortedAlphaRef, 0.5f, true);
    props.SetKeyValue(kSpecularFresnel, 0.0277777798f, true);
    props.SetKeyValue(kFXColorEnabled, true, true);
    props.SetKeyValue(kEmissionColor, Color(0.0f, 0.0f, 0.0f, 0.0f), true);
    props.SetKeyValue(kColorCorrection, 0.0f, true);
    props.SetKeyValue(kAlphaMultiply, 1.0f, true);
    props.SetKeyValue(kAmbientOcclusion, 1.0f, true);
    props.SetKeyValue(kAmbientOcclusionFalloff, 1.0f, true);
    props.SetKeyValue(kAmbientOcclusionLightmap, 0.5f, true);
    props.SetKeyValue(kDiffuseColor, Color(1.0f, 1.0f, 1.0f, 1.0f), true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eRenderable), props);
}

// Stores the agent before anything else, since the property set asked for below is that agent's. A
// null agent joins a null scene and gets no node listener; without a property set no callback is
// registered and the fields keep their values.
void RenderObject_Mesh::SetAgent(const Ptr<Agent>& agent)
{
    mpAgent = agent;
    JoinScene(agent ? agent->GetScene() : nullptr);
    if (Node* node = agent ? agent->GetNode() : nullptr)
        node->AddListener(this);
    PropertySet* props = GetAgentPropertySet();
    if (!props)
        return;
    using T = RenderObject_Mesh;
    props->AddKeyCallback(kD3DMesh, this, &T::SetD3DMesh);
    props->AddKeyCallback(kD3DMeshList, this, &T::SetD3DMeshList);
    props->AddKeyCallback(kCameraFacing, this, &T::SetCameraFacing);
    props->AddKeyCallback(kCameraFacingType, this, &T::SetCameraFacingType);
    props->AddKeyCallback(kGlobalScale, this, &T::SetObjectScale);
    props->AddKeyCallback(kAxisScale, this, &T::SetAxisScale);
    props->AddKeyCallback(kLayer, this, &T::SetRenderLayerKey);
    props->AddKeyCallback(kDepthTest, this, &T::SetZTest);
    props->AddKeyCallback(kDepthWrite, this, &T::SetZWrite);
    props->AddKeyCallback(kDepthWriteAlpha, this, &T::SetZWriteAlpha);
    props->AddKeyCallback(k3DAlpha, this, &T::SetZ3DAlpha);
    props->AddKeyCallback(kTextureOverrides, this, &T::ApplyTextureOverrides);
    props->AddKeyCallback(kLightMapOverrides, this, &T::ApplyLightMapOverrides);
    props->AddKeyCallback(kLightingGroups, this, &T::SetLightGroups);
    props->AddKeyCallback(kConstantAlpha, this, &T::SetConstantAlpha);
    props->AddKeyCallback(kAlphaMultiply, this, &T::SetAlphaMultiply);
    props->AddKeyCallback(kColorWrite, this, &T::SetColorWrite);
    props->AddKeyCallback(kForceAsAlpha, this, &T::SetForceAsAlpha);
    props->AddKeyCallback(kDepthTestFunction, this, &T::SetZFunc);
    props->AddKeyCallback(kShareSkeleton, this, &T::SetSharedSkeletonAgent);
    props->AddKeyCallback(kCull, this, &T::SetCulling);
    props->AddKeyCallback(kCastShadow, this, &T::SetCastShadows);
    props->AddKeyCallback(kHighQualityShadow, this, &T::SetHighQualityShadows);
    props->AddKeyCallback(kReceiveShadows, this, &T::SetReceiveShadows);
    props->AddKeyCallback(kReceiveShadowIntensity, this, &T::SetReceiveShadowsIntensity);
    props->AddKeyCallback(kMotionBlur, this, &T::SetMotionBlur);
    props->AddKeyCallback(kCast2DShadow, this, &T::SetCast2DShadows);
    props->AddKeyCallback(kFogOverride, this, &T::SetFogOverride);
    props->AddKeyCallback(kFogEnabled, this, &T::SetFogEnabled);
    props->AddKeyCallback(kFogColor, this, &T::SetFogColor);
    props->AddKeyCallback(kFogNear, this, &T::SetFogNear);
    props->AddKeyCallback(kFogFar, this, &T::SetFogFar);
    props->AddKeyCallback(kFXCartoon, this, &T::SetFXCartoon);
    props->AddKeyCallback(kSortedAlpha, this, &T::SetSortedAlpha);
    props->AddKeyCallback(kSortedAlphaRef, this, &T::SetSortedAlphaRef);
    props->AddKeyCallback(kSpecularFresnel, this, &T::SetSpecularFresnel);
    props->AddKeyCallback(kFXColorEnabled, this, &T::SetFXColorActive);
    props->AddKeyCallback(kEmissionColor, this, &T::SetEmissionColor);
    props->AddKeyCallback(kColorCorrection, this, &T::SetColorCorrection);
    props->AddKeyCallback(kAmbientOcclusion, this, &T::SetAmbientOcclusion);
    props->AddKeyCallback(kAmbientOcclusionLightmap, this, &T::SetAmbientOcclusionLightmap);
    props->AddKeyCallback(kAmbientOcclusionFalloff, this, &T::SetAmbientOcclusionFalloff);
    props->AddKeyCallback(kDiffuseColor, this, &T::SetDiffuseColor);
    // Comes after the last registration, because a key hooked up later would miss this first round
    // and its setter would wait for the next change.
    props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
}

// ---- setters with rules ----

void RenderObject_Mesh::SetLightGroups(const Map<Symbol, Symbol>& groups)
{
    // The sizes are compared first because std::equal takes its length from the first range alone
    // and would run past the end of a shorter second one.
    const bool same = groups.size() == mLightGroups.size() &&
                      std::equal(groups.begin(), groups.end(), mLightGroups.begin(), [](const auto& a, const auto& b) {
                          return a.first == b.first && a.second == b.second;
                      });
    if (same)
        return;
    mLightGroups = groups;
    // A change of groups needs the object prepared again, not just a block rebuilt. Until that has
    // happened, the override functions below return at once.
    mbPreparedToDraw = false;
}

// Any negative value switches the constant alpha off; zero is a real alpha and keeps it on.
void RenderObject_Mesh::SetConstantAlpha(float alpha)
{
    if (alpha < 0.0f) {
        mbConstantAlpha = false;
        // Storing -1 makes the next valid alpha count as new. After 0.5, -1 and 0.5 again, the
        // last call differs from the stored -1 and switches the alpha back on; had 0.5 stayed
        // here, it would return early.
        mAlphaStreamValue = -1.0f;
        return;
    }
    if (alpha == mAlphaStreamValue)
        return;
    mAlphaStreamValue = alpha;
    mbConstantAlpha = true;
    // SetUpMaterial bakes the alpha into the persistent material block, which would keep the old
    // value without this bit.
    SetDirty(eDirtyMaterial);
    // Overrides whatever mbZWrite held before. The negative branch above does not undo it, so the
    // outcome depends on which setter ran last.
    mbZWrite = true;
}

void RenderObject_Mesh::SetForceAsAlpha(bool on)
{
    mbForceAsAlpha = on;
    // Only switching on touches depth writing; switching off leaves mbZWrite as it stands.
    if (on)
        mbZWrite = true;
}

// An empty name means that no skeleton is shared. Only the name is kept and no agent is looked up
// here, so the named agent need not exist yet.
void RenderObject_Mesh::SetSharedSkeletonAgent(const String& agentName)
{
    mbShareSkeleton = !agentName.empty();
    mSharedSkeletonAgentName = agentName;
}

// Only red, green and blue are compared and stored. The alpha of mConstantEmission stays as it
// was, so the 0 in the key's default does not reach the product that SetUpLights forms.
void RenderObject_Mesh::SetEmissionColor(const Color& color)
{
    Color& e = mConstantEmission;
    if (e.r == color.r && e.g == color.g && e.b == color.b)
        return;
    e.r = color.r;
    e.g = color.g;
    e.b = color.b;
    SetDirty(eDirtyLighting);
}

void RenderObject_Mesh::SetDiffuseColor(const Color& color)
{
    if (color == mDiffuseColor)
        return;
    // Alpha is forced to 1, so an alpha given in this key has no effect on the draw through
    // mDiffuseColor.
    mDiffuseColor = Color(color.r, color.g, color.b, 1.0f);
    SetDirty(eDirtyLighting);
}

// ---- overrides ----

namespace {

// An entry of an override map: an empty value hides the texture, another
// swaps it when its texture loads. Either way the map, not a script, chose it.
void ApplyOverride(RenderObject_Mesh::TextureInstance& texture, const String& value)
{
    // Both outcomes leave mbOverridden false, so the next pass over the map may reset the texture;
    // a true flag would exempt it from that reset.
    if (value.empty()) {
        texture.mbHidden = true;
        texture.mbOverridden = false;
        return;
    }
    Handle<Z6Texture> replacement(value);
    // A replacement that does not load leaves the texture instance exactly as it was.
    if (replacement.GetObject()) {
        texture.SetTexture(replacement);
        texture.mbOverridden = false;
    }
}

} // namespace

// Works in two passes per mesh instance: reset, then apply. The reset is what makes a removed
// entry take effect: after a map that swaps one texture, an empty map brings its mhTexture back.
void RenderObject_Mesh::ApplyTextureOverrides(const Map<String, String>& overrides)
{
    if (!mbPreparedToDraw)
        return;
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        DCArray<TextureInstance>& textures = GetMeshInstance(i).mTextureInstances;
        // Textures marked as overridden keep their current choice and their hidden state here,
        // though an entry that names one below still applies to it.
        for (TextureInstance& texture : textures)
            if (!texture.mbOverridden) {
                texture.SetTexture(texture.mhTexture);
                texture.mbHidden = false;
            }
        for (const auto& [name, value] : overrides) {
            const Symbol key(name.c_str());
            // Takes the first texture with that name in this mesh instance; a name that matches
            // none is ignored, since one map serves all the instances.
            auto match = std::find_if(textures.begin(), textures.end(),
                                      [&](const TextureInstance& texture) { return texture.mName == key; });
            if (match != textures.end())
                ApplyOverride(*match, value);
        }
    }
}

// Unlike texture overrides, these entries are matched by the name of the light map now in place,
// so the reset must come first. With an entry from a to b, a second call would otherwise look for
// a, find b in its place and match nothing.
void RenderObject_Mesh::ApplyLightMapOverrides(const Map<String, String>& overrides)
{
    if (!mbPreparedToDraw)
        return;
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        MeshInstance& instance = GetMeshInstance(i);
        D3DMesh* mesh = instance.mhD3DMesh.GetObject();
        if (!mesh)
            continue;
        DCArray<TextureInstance>& lightMaps = instance.mLightMapTextureInstances;
        // The originals are paired with the instances by index, which means something only when
        // both lists have the same length; otherwise the reset is skipped and the entries are
        // still applied.
        if (mesh->mLightmapTextures.GetSize() == lightMaps.GetSize())
            for (int j = 0; j < lightMaps.GetSize(); ++j)
                if (!lightMaps[j].mbOverridden) {
                    lightMaps[j].SetTexture(Handle<Z6Texture>(mesh->mLightmapTextures[j].mName.GetObjectName()));
                    lightMaps[j].mbHidden = false;
                }
        for (const auto& [name, value] : overrides) {
            const std::string_view wanted(name);
            // Compares against the current texture's object name without regard to case, whereas
            // ApplyTextureOverrides compares symbols.
            auto match = std::find_if(lightMaps.begin(), lightMaps.end(), [&](const TextureInstance& texture) {
                return texture.mhCurrentTexture.GetObjectName().IsEqualNoCase(wanted);
            });
            if (match != lightMaps.end())
                ApplyOverride(*match, value);
        }
    }
}

// ---- vertex alpha ----

namespace {

float ReadFloat(const uint8_t* data, int32_t stride, int index)
{
    float value;
    // Copying the bytes avoids a misaligned float read, as a stride need not be a multiple of 4.
    // The size_t product keeps a large index times the stride from overflowing an int.
    std::memcpy(&value, data + size_t(index) * size_t(stride), sizeof value);
    return value;
}

} // namespace

// Averages over vertices, not over meshes: 100 vertices at 1 and 300 at 0 give 100 / 400 = 0.25,
// not 0.5. The sum is a double so that small alphas are not lost when added to a large total.
float RenderObject_Mesh::GetAverageAlphaBuffer()
{
    double sum = 0.0;
    int64_t total = 0;
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        MeshInstance& instance = GetMeshInstance(i);
        D3DMesh* mesh = instance.mhD3DMesh.GetObject();
        if (!mesh)
            continue;
        const int count = mesh->GetVertexCount();
        if (count <= 0)
            continue;
        Z6VertexBuffer* own = instance.mpAlphaBuffer.get();
        // The instance's own buffer counts only if each vertex has room for a float and it covers
        // all the mesh's vertices. The size tests come before Lock, so a buffer that fails them is
        // not locked.
        if (own && own->mVertSize >= 4 && own->mNumVerts >= count && own->Lock(true) && own->GetLockedData()) {
            for (int v = 0; v < count; ++v)
                sum += ReadFloat(own->GetLockedData(), own->mVertSize, v);
            own->Unlock();
        } else {
            // The mesh's alpha buffer is created on demand, before its vertices are asked for
            // their alpha.
            if (!mesh->GetVertexBuffer(D3DMesh::eVertexAlpha))
                mesh->CreateVertexAlphaBuffer();
            for (int v = 0; v < count; ++v)
                sum += mesh->GetVertexAlpha(v);
        }
        total += count;
    }
    // No vertex at all reads as fully opaque rather than 0 / 0.
    return total > 0 ? float(sum / double(total)) : 1.0f;
}

// Adds amount to the alpha of vertices within radius of center, fading to nothing at the edge; a
// negative amount lowers it. The center is compared with the raw vertex positions, so it must be
// given in the mesh's own space.
void RenderObject_Mesh::AdjustAlphaBuffer(const Vector3& center, float radius, float amount)
{
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        MeshInstance& instance = GetMeshInstance(i);
        D3DMesh* mesh = instance.mhD3DMesh.GetObject();
        if (!mesh)
            continue;
        Z6VertexBuffer* alpha = instance.mpAlphaBuffer.get();
        // Without a buffer of its own, the change goes into the mesh itself and not just this
        // instance.
        if (!alpha) {
            mesh->AdjustVertexAlpha(center, radius, amount);
            continue;
        }
        Z6VertexBuffer* positions = mesh->GetVertexBuffer(D3DMesh::ePosition);
        // The negated test rejects a zero, negative or NaN radius, so the division below has a
        // positive divisor. The strides must hold one float of alpha and the three floats of a
        // position.
        if (!positions || !(radius > 0.0f) || alpha->mVertSize < 4 || positions->mVertSize < 12)
            continue;
        // The smallest of the three counts keeps the loop inside both buffers, even when one holds
        // fewer vertices than the mesh reports.
        const int count = std::min({mesh->GetVertexCount(), alpha->mNumVerts, positions->mNumVerts});
        if (count <= 0 || !alpha->Lock() || !positions->Lock(true) || !alpha->GetLockedData() ||
            !positions->GetLockedData()) {
            alpha->Unlock();
            positions->Unlock();
            continue;
        }
        for (int v = 0; v < count; ++v) {
            Vector3 p;
            std::memcpy(&p, positions->GetLockedData() + size_t(v) * size_t(positions->mVertSize), sizeof p);
            const float d = (p - center).Length();
            // Written as a negation so that a NaN distance is skipped too. A vertex exactly at the
            // radius would get a falloff of 0 anyway.
            if (!(d < radius))
                continue;
            uint8_t* at = alpha->GetLockedData() + size_t(v) * size_t(alpha->mVertSize);
            float value;
            std::memcpy(&value, at, sizeof value);
            // The falloff is squared for a soft edge. At distance 1 of radius 2 with amount 0.8 it
            // is 0.5, so 0.8 * 0.25 = 0.2 is added: 0.5 becomes 0.7, while 0.9 would reach 1.1 and
            // is clamped to 1.
            const float falloff = 1.0f - d / radius;
            value = std::clamp(value + amount * falloff * falloff, 0.0f, 1.0f);
            // Writes back only the first four bytes of the vertex, so anything else in its stride
            // is preserved.
            std::memcpy(at, &value, sizeof value);
        }
        positions->Unlock();
        alpha->Unlock();
    }
}

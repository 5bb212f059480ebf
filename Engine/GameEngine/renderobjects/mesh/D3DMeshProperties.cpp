// The mesh's run-time property set: a visibility key for the mesh and a group
// of keys for each texture, which the mesh render object follows.
#include "core/math/Color.h"
#include "meta/MathTypeDescriptions.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/mesh/BlendMode.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "resource/ObjCacheMgr.h"

// Builds the key of one texture property from the texture's base name: base "brick" with "Alpha"
// stands for "brick - Alpha". Textures with the same base name therefore share their keys. The
// whole file works this way: a load creates or joins a named property set in the object cache,
// fills a new one with default values, and holds it with a lock until the next call replaces it.
Symbol D3DMeshTexture::MakeKey(const char* keyText) const
{
    Symbol key = mBaseNameSymbol;
    key.Concat(" - ");
    key.Concat(keyText);
    return key;
}

// The kind says which table the texture came from and so which keys it gets. Kinds 3, 6 and 7 get
// the texture key alone.
void D3DMeshTexture::CreateProperties(PropertySet& set, int kind) const
{
    set.SetKeyValue(MakeKey("Texture"), Handle<Z6Texture>(), true);
    if (kind == 0 || kind == 4) {
        set.SetKeyValue(MakeKey("Alpha"), 1.0f, true);
        // The defaults leave coordinates unchanged: scales are 1, and moves, shears, rotation and
        // origins are 0.
        const struct {
            const char* mName;
            float mValue;
        } uvKeys[] = {{"Move U", 0.0f},         {"Move V", 0.0f},          {"Scale U", 1.0f},
                      {"Scale V", 1.0f},        {"Scale Origin U", 0.0f},  {"Scale Origin V", 0.0f},
                      {"Shear U", 0.0f},        {"Shear V", 0.0f},         {"Shear Origin U", 0.0f},
                      {"Shear Origin V", 0.0f}, {"Rotate Origin U", 0.0f}, {"Rotate Origin V", 0.0f},
                      {"Rotate", 0.0f}};
        for (const auto& key : uvKeys)
            set.SetKeyValue(MakeKey(key.mName), key.mValue, true);
    }
    if (kind == 2 || kind == 5)
        set.SetKeyValue(MakeKey("Bump Scale"), 1.0f, true);
    if (kind == 0) {
        set.SetKeyValue(MakeKey("Alpha Mode"), BlendMode(), true);
        set.SetKeyValue(MakeKey("Alpha Ref"), -1.0f, true);
        set.SetKeyValue(MakeKey("Glow Intensity"), -1.0f, true);
        set.SetKeyValue(MakeKey("Light Intensity"), 1.0f, true);
        set.SetKeyValue(MakeKey("Light Intensity Diffuse"), 1.0f, true);
        set.SetKeyValue(MakeKey("Light Intensity Specular"), 1.0f, true);
        set.SetKeyValue(MakeKey("Light Color Diffuse"), Color(1.0f, 1.0f, 1.0f, 1.0f), true);
        set.SetKeyValue(MakeKey("Visible"), true, true);
    }
}

// The name keeps the extension and the quotes: mesh chair.d3dmesh gives "chair.d3dmesh" Mesh
// Properties. Meshes of one name thus find the same set.
String D3DMesh::MeshPropertiesName(const String& meshName)
{
    return String("\"") + meshName + String("\" Mesh Properties");
}

// Unlike the set's name, the prefix loses the extension: chair.d3dmesh gives "Mesh chair". The
// copy leaves the caller's string alone.
Symbol D3DMesh::KeyPrefixFor(const String& meshName)
{
    String base = meshName;
    return Symbol(String("Mesh ") + base.RemoveExtension());
}

void D3DMesh::CreateMeshProperties()
{
    mPropertyKeyPrefix = KeyPrefixFor(mName);
    // Gives back the lock taken by an earlier call before the handle that leads to the record is
    // cleared.
    if (HandleObjectInfo* held = mhMeshProperties.GetHandleObjectInfo())
        held->ModifyLockCount(-1);
    mhMeshProperties.Clear();
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return;
    const String name = MeshPropertiesName(mName);
    MetaClassDescription* setType = GetMetaClassDescription<PropertySet>();
    HandleObjectInfo* record = cache->FindObject(name);
    if (record && record->mpObjectDescription == setType) {
        // A record whose object is missing or failed to load falls through and is given a new set
        // below.
        Handle<PropertySet> found(record);
        // A second mesh of the name takes the set as it stands.
        if (found.GetObject() && !found.HasLoadFailed()) {
            mhMeshProperties = found;
            record->ModifyLockCount(1);
            return;
        }
    } else if (record) {
        return; // the name is taken by another kind of resource
    }
    auto* set = static_cast<PropertySet*>(setType->New());
    if (!set)
        return;
    set->mPropertyFlags.Set(PropertySet::eRunTimeSet, true);
    if (!record) {
        record = cache->AddObject<PropertySet>(name, set);
        // The cache did not take this set, so it is still ours and has to be deleted here.
        if (!record || record->mpObject != set) {
            setType->Delete(set);
            return;
        }
    } else {
        // The existing record is reused, so its failed or unloaded state must go before it takes
        // the new object.
        record->ResetLoadState();
        record->mFlags &= ~HandleObjectInfo::eUnloaded;
        record->SetObject(set);
    }
    record->mFlags |= HandleObjectInfo::eLoaded;
    mhMeshProperties = Handle<PropertySet>(record);
    // Matches the release at the top of the next call.
    record->ModifyLockCount(1);

    set->SetKeyValue(MakeKey("Visible"), true, true);
    // The kind numbers are those CreateProperties tests, so the two must change together. Light
    // maps are not listed and get no keys.
    const struct {
        const DCArray<Texture>* mTable;
        int mKind;
    } tables[] = {{&mDiffuseTextures, 0},     {&mDetailTextures, 4},     {&mBumpmapTextures, 2},
                  {&mEnvironmentTextures, 3}, {&mDetailBumpTextures, 5}, {&mSpecularTextures, 6},
                  {&mSSSTextures, 7}};
    for (const auto& table : tables)
        for (int i = 0; i < table.mTable->GetSize(); ++i)
            (*table.mTable)[i].CreateProperties(*set, table.mKind);
}

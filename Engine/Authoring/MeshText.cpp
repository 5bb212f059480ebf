/*
 * Turns two text forms, the engine's own statements and Wavefront OBJ, into a filled D3DMesh. Both
 * readers gather everything into a plain MeshSource first, one statement at a time through
 * ReadTextStatements, and touch the mesh only once the whole text has been read. MakeMesh then
 * does the shared work: it checks the counts and skins, fills one vertex buffer per attribute,
 * joins the sets' indices into a single list, and derives bounds, textures and octrees for each
 * set. The attribute arrays in MeshSource run in parallel, so a normal, texture coordinate or skin
 * belongs to the position with the same index.
 */
#include "Authoring/MeshText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/text/TextStatements.h"
#include "render/effects/params/SkinningMatrixCache.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/mesh/D3DMesh.h"

namespace {

// 16-bit indices address this many vertices.
constexpr size_t kMaxVertices = 65535;

// The whole word has to be a number: "1.5x" stops before its end and fails. from_chars also reads
// "inf" and "nan", so the finite test is what keeps them out of positions, bounds and weights.
bool ParseFloat(const std::string& word, float& out)
{
    const char* end = word.data() + word.size();
    const auto [stop, problem] = std::from_chars(word.data(), end, out);
    return problem == std::errc() && stop == end && std::isfinite(out);
}

bool ParseInt(const std::string& word, long& out)
{
    const char* end = word.data() + word.size();
    const auto [stop, problem] = std::from_chars(word.data(), end, out);
    return problem == std::errc() && stop == end && !word.empty();
}

// Up to `most` numbers, nothing else; how many.
int ParseFloats(std::istringstream& words, float* out, int most)
{
    std::string word;
    int count = 0;
    while (words >> word) {
        // The count is tested before the parse so that a surplus word can't write past the end of
        // out. Too many words and a malformed word both give -1, while an empty line gives 0, so
        // callers compare the result with the counts they accept.
        if (count == most || !ParseFloat(word, out[count]))
            return -1;
        ++count;
    }
    return count;
}

struct SourceSet {
    std::string mTexture;
    std::vector<uint16_t> mIndices;
    bool mbOctree = false;
    int mPalette = -1; // none declared yet: the first
};

// A vertex's blend as the buffers keep it: three weights (the fourth is what
// they leave) and four palette entries.
struct SourceSkin {
    // With weights 0.4 0.3 0.2 0.1 only the first three are kept, and the last follows as 1 - 0.9.
    // Slots that a skin line leaves out stay at weight 0 and palette entry 0.
    float mWeights[3] = {};
    uint8_t mBones[4] = {};
};

struct MeshSource {
    std::string mName;
    std::vector<Vector3> mPositions;
    std::vector<Vector3> mNormals;
    std::vector<Vector2> mTexCoords;
    std::vector<SourceSet> mSets;
    std::vector<std::vector<std::string>> mPalettes;
    std::vector<SourceSkin> mSkins; // none, or one per vertex
    long mAnimated = 0;
    bool mbAlpha = false;
    bool mbSmooth = false;

    SourceSet& NewSet()
    {
        mSets.emplace_back();
        // The set is bound to the newest palette at the moment it opens, so a palette declared
        // later doesn't change it. With two palettes declared this gives 1, and with none it gives
        // -1, which MakeMesh and CheckSkins both read as palette 0.
        mSets.back().mPalette = int(mPalettes.size()) - 1;
        return mSets.back();
    }
    // Triangles or an octree statement may come before any set is declared; an untextured set is
    // opened for them here.
    SourceSet& CurrentSet() { return mSets.empty() ? NewSet() : mSets.back(); }
};

std::string TextureName(const std::string& name)
{
    // Any dot counts as an extension, so "wood" becomes "wood.d3dtx" while "wood.tga" is left as
    // it is.
    return name.find('.') == std::string::npos ? name + ".d3dtx" : name;
}

// Here size is the bytes per vertex, and data must hold count tightly packed elements of exactly
// that size, since the copy is one block. A count of zero still creates the buffer but skips the
// lock and the copy.
void FillBuffer(D3DMesh& mesh, D3DMesh::VertexBufferSlot slot, const void* data, size_t count, int32_t size)
{
    const D3DMesh::SlotInfo& info = D3DMesh::kSlots[slot];
    Z6VertexBuffer& buffer = mesh.CreateVertexBuffer(slot);
    buffer.Create(int32_t(count), size, info.mKind, 0);
    buffer.SetVertexComponent(info.mComponent, 0, info.mCount, info.mType);
    if (count > 0 && buffer.Lock() && buffer.GetLockedData()) {
        std::memcpy(buffer.GetLockedData(), data, count * size_t(size));
        buffer.Unlock();
    }
}

// The radius is the distance from the box's centre to the farthest vertex, not half the box's
// diagonal, which can be larger. For points at 1 and -1 on the x and y axes the radius is 1, where
// half the diagonal would be about 1.41. A null indices measures every position.
Sphere SphereAround(const BoundingBox& box, const std::vector<Vector3>& positions, const std::vector<uint16_t>* indices)
{
    Vector3 centre;
    box.GetCenter(centre);
    float radius = 0.0f;
    const auto reach = [&](const Vector3& p) {
        const Vector3 d = p - centre;
        radius = std::max(radius, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    };
    if (indices)
        for (uint16_t i : *indices)
            reach(positions[i]);
    else
        for (const Vector3& p : positions)
            reach(p);
    return Sphere(centre, radius);
}

// Skinned vertices come all or none, and every entry a vertex names lies
// in the palette of each set that draws it (the shader reads all four).
bool CheckSkins(const MeshSource& source, std::string& error)
{
    if (source.mSkins.empty())
        return true;
    // Only the last vertex can be missing its skin by now: ParseSkin takes a first skin line only
    // after the first vertex, and the "v" statement refuses a new vertex while the one before it
    // has none.
    if (source.mSkins.size() != source.mPositions.size()) {
        error = "the last vertex has no skin line";
        return false;
    }
    if (source.mPalettes.empty()) {
        error = "skinned vertices need a palette";
        return false;
    }
    for (const SourceSet& set : source.mSets) {
        // The clamp sends sets opened before the first palette to palette 0, the same choice
        // MakeMesh stores in the triangle set. The two must agree, or the check would be made
        // against a palette the set doesn't draw with.
        const size_t entries = source.mPalettes[size_t(std::max(set.mPalette, 0))].size();
        // All four entries are tested, even those with no weight. Unused slots hold 0, which
        // passes because the reader refuses an empty palette.
        for (uint16_t i : set.mIndices)
            for (uint8_t bone : source.mSkins[i].mBones)
                if (bone >= entries) {
                    error = "vertex " + std::to_string(i) + " blends a palette entry past its set's palette";
                    return false;
                }
    }
    return true;
}

// "skin I W [I W [I W [I W]]]" for the latest vertex.
bool ParseSkin(std::istringstream& words, MeshSource& source)
{
    // Exactly one vertex must be waiting for its skin. This turns away a skin line before any
    // vertex, a second one for the same vertex, and a first one that comes after several vertices.
    if (source.mSkins.size() + 1 != source.mPositions.size())
        return false;
    SourceSkin skin;
    float total = 0.0f;
    int pairs = 0;
    std::string index, weight;
    while (words >> index) {
        long bone;
        float w;
        // The test for a fifth pair comes first because the writes below index arrays of four and
        // three. The bone range matters too, since the value is narrowed to a byte: 256 would
        // otherwise wrap to 0.
        if (pairs == 4 || !(words >> weight) || !ParseInt(index, bone) || bone < 0 || bone > 255 ||
            !ParseFloat(weight, w) || w < 0.0f)
            return false;
        skin.mBones[pairs] = uint8_t(bone);
        // The fourth weight isn't stored, but it still counts towards the total below.
        if (pairs < 3)
            skin.mWeights[pairs] = w;
        total += w;
        ++pairs;
    }
    // The tolerance lets rounded decimals through: three weights of 0.3333 add up to 0.9999 and
    // pass, while three of 0.33 add up to 0.99 and fail.
    if (pairs == 0 || std::fabs(total - 1.0f) > 1e-3f)
        return false;
    source.mSkins.push_back(skin);
    return true;
}

// The vertex limit, the animated count and the skins are checked before the mesh is changed. After
// that the order matters in places: each set's start depends on the indices appended before it,
// and the mesh's bounds are built from those of its sets.
bool MakeMesh(MeshSource& source, D3DMesh& mesh, std::string& error)
{
    const size_t n = source.mPositions.size();
    // At the limit of 65535 vertices the highest index is 65534, which fits the uint16_t the sets
    // store.
    if (n > kMaxVertices) {
        error = "more than 65535 vertices";
        return false;
    }
    if (source.mAnimated < 0 || size_t(source.mAnimated) > n) {
        error = "the animated-vertex count is past the vertices";
        return false;
    }
    if (!CheckSkins(source, error))
        return false;
    mesh.mName = source.mName.c_str();
    mesh.mAnimatedVertexCount = int32_t(source.mAnimated);
    // The sizes 12 and 8 are three and two floats, matching Vector3 and Vector2. Every optional
    // array that isn't empty has n elements, because the readers give all vertices the same parts,
    // so n serves as the count for each buffer.
    FillBuffer(mesh, D3DMesh::ePosition, source.mPositions.data(), n, 12);
    if (!source.mNormals.empty())
        FillBuffer(mesh, D3DMesh::eNormal, source.mNormals.data(), n, 12);
    if (!source.mTexCoords.empty())
        FillBuffer(mesh, D3DMesh::eUV0, source.mTexCoords.data(), n, 8);
    if (!source.mSkins.empty()) {
        std::vector<float> weights;
        std::vector<uint8_t> bones;
        // SourceSkin keeps weights and entries side by side, but the mesh wants them in separate
        // buffers, so they are split into runs of 12 and 4 bytes per vertex.
        for (const SourceSkin& skin : source.mSkins) {
            weights.insert(weights.end(), std::begin(skin.mWeights), std::end(skin.mWeights));
            bones.insert(bones.end(), std::begin(skin.mBones), std::end(skin.mBones));
        }
        FillBuffer(mesh, D3DMesh::eBlendWeight, weights.data(), n, 12);
        FillBuffer(mesh, D3DMesh::eBlendIndex, bones.data(), n, 4);
        mesh.mbDeformable = true;
    }
    // Palettes are added in the order they were declared, because the sets refer to them by
    // position.
    for (const std::vector<std::string>& names : source.mPalettes) {
        DCArray<D3DMesh::PaletteEntry>* palette = mesh.mBonePalettes.AddDefault();
        if (!palette) {
            error = "no memory for a bone palette";
            return false;
        }
        for (const std::string& bone : names) {
            D3DMesh::PaletteEntry entry;
            entry.mBoneName = Symbol(bone.c_str());
            palette->Add(entry);
        }
    }
    if (source.mAnimated > 0) {
        // The whole position array is handed over, all n vertices, not only the animated ones; how
        // many of them animate is held in mAnimatedVertexCount.
        mesh.SetAnimatedPositions(reinterpret_cast<const uint8_t*>(source.mPositions.data()), uint32_t(n), 12);
        if (!source.mNormals.empty())
            mesh.SetAnimatedNormals(reinterpret_cast<const uint8_t*>(source.mNormals.data()), uint32_t(n), 12);
    }

    std::vector<uint16_t> indices;
    BoundingBox meshBox;
    bool anyVertex = false;
    for (SourceSet& from : source.mSets) {
        // A set without triangles is dropped. The code below depends on that, as it reads the
        // first index and dereferences the smallest and largest.
        if (from.mIndices.empty())
            continue;
        D3DMesh::TriangleSet set;
        // The set starts where the shared list ends so far. With sets of 6 and 3 indices, the
        // first starts at 0 with 2 triangles and the second at 6 with 1.
        set.mStartIndex = int32_t(indices.size());
        set.mNumPrimitives = int32_t(from.mIndices.size() / 3);
        set.mNumTotalIndices = int32_t(from.mIndices.size());
        set.mMinVertIndex = *std::min_element(from.mIndices.begin(), from.mIndices.end());
        set.mMaxVertIndex = *std::max_element(from.mIndices.begin(), from.mIndices.end());
        if (!source.mPalettes.empty())
            set.mBonePaletteIndex = std::max(from.mPalette, 0);
        // The box starts from a real vertex and grows from there, so the origin isn't pulled in
        // when the set lies away from it.
        set.mBoundingBox.SetToPoint(source.mPositions[from.mIndices[0]]);
        for (uint16_t i : from.mIndices)
            set.mBoundingBox.Extend(source.mPositions[i]);
        set.mBoundingSphere = SphereAround(set.mBoundingBox, source.mPositions, &from.mIndices);
        // The first drawn set replaces the default box instead of extending it, so whatever a
        // default box holds never enters the mesh's bounds.
        if (!anyVertex)
            meshBox = set.mBoundingBox;
        meshBox.Extend(set.mBoundingBox.mMin);
        meshBox.Extend(set.mBoundingBox.mMax);
        anyVertex = true;
        if (!from.mTexture.empty()) {
            const String name = TextureName(from.mTexture).c_str();
            int found = -1;
            // Sets that name the same texture share one entry in the mesh's list. The names are
            // compared after the extension has been added, so "wood" and "wood.d3dtx" count as the
            // same.
            for (int t = 0; t < mesh.mDiffuseTextures.GetSize(); ++t)
                if (mesh.mDiffuseTextures[t].mName.GetObjectName() == name)
                    found = t;
            if (found < 0) {
                D3DMesh::Texture texture;
                texture.mName = Handle<Z6Texture>(name);
                texture.mBoundingBox = set.mBoundingBox;
                texture.mBoundingSphere = set.mBoundingSphere;
                texture.mbHasNonLightmap = true;
                found = mesh.mDiffuseTextures.GetSize();
                mesh.mDiffuseTextures.Add(texture);
            }
            set.mDiffuseTextureIndex = found;
            set.mhDiffuseMap = Handle<Z6Texture>(name);
        }
        // The indices have to join the shared list before the octree is built, because the octree
        // is given that list along with this set's start and length in it.
        indices.insert(indices.end(), from.mIndices.begin(), from.mIndices.end());
        if (from.mbOctree) {
            auto octree = std::make_shared<Octree_Triangles>();
            octree->SetSource(indices.data(), set.mStartIndex, set.mNumTotalIndices, source.mPositions.data(),
                              int32_t(n));
            if (!octree->Build()) {
                error = "no memory for an octree";
                return false;
            }
            set.mpOctree = octree;
            set.mbHasOctree = true;
        }
        mesh.mTriangleSets.Add(set);
    }
    if (!indices.empty()) {
        Z6IndexBuffer& buffer = mesh.CreateIndexBuffer();
        buffer.Create(int32_t(indices.size()), Z6IndexBuffer::kFormat16, 0);
        if (buffer.Lock()) {
            for (size_t i = 0; i < indices.size(); ++i)
                buffer.SetIndex(int(i), indices[i]);
            buffer.Unlock();
        }
    }
    // With no triangles at all, the box falls back to every vertex. Otherwise it covers only the
    // vertices that sets draw.
    if (!anyVertex && n > 0) {
        meshBox.SetToPoint(source.mPositions[0]);
        for (const Vector3& p : source.mPositions)
            meshBox.Extend(p);
    }
    mesh.mBoundingBox = meshBox;
    // The sphere is centred on that box but reaches every vertex, including those no triangle
    // uses.
    mesh.mBoundingSphere = SphereAround(meshBox, source.mPositions, nullptr);
    if (source.mbAlpha)
        mesh.CreateVertexAlphaBuffer();
    if (source.mbSmooth)
        mesh.ComputeSmoothNormals(reinterpret_cast<const uint8_t*>(source.mPositions.data()), 12);
    return true;
}

// All three indices are checked before a set is touched, so a refused triangle neither opens a set
// nor leaves part of itself behind. They may only name vertices already read, which also keeps the
// narrowing to 16 bits lossless.
bool AddTriangle(MeshSource& source, const long (&v)[3])
{
    for (long i : v)
        if (i < 0 || size_t(i) >= source.mPositions.size())
            return false;
    SourceSet& set = source.CurrentSet();
    for (long i : v)
        set.mIndices.push_back(uint16_t(i));
    return true;
}

} // namespace

bool BuildMeshFromText(const std::string& text, const std::string& name, D3DMesh& mesh, std::string& error)
{
    MeshSource source;
    source.mName = name;
    // The first vertex fixes this at 3, 6 or 8, and later ones must match it. That is what keeps
    // the normal and coordinate arrays either empty or as long as the positions.
    int parts = -1; // numbers each vertex gives
    const bool read = ReadTextStatements(
        text,
        [&](const std::string& verb, std::istringstream& words) {
            std::string word;
            if (verb == "name")
                return bool(words >> source.mName) && !(words >> word);
            if (verb == "v") {
                float f[8] = {};
                const int count = ParseFloats(words, f, 8);
                // The vertex before this one has its skin line when any has.
                if ((count != 3 && count != 6 && count != 8) || (parts >= 0 && count != parts) ||
                    source.mPositions.size() == kMaxVertices ||
                    (!source.mSkins.empty() && source.mSkins.size() != source.mPositions.size()))
                    return false;
                parts = count;
                source.mPositions.emplace_back(f[0], f[1], f[2]);
                if (count >= 6)
                    source.mNormals.emplace_back(f[3], f[4], f[5]);
                if (count == 8)
                    source.mTexCoords.emplace_back(f[6], f[7]);
                return true;
            }
            if (verb == "set") {
                // The set is opened even when no texture follows; a failed read just leaves its
                // name empty, and MakeMesh then gives the set no diffuse texture.
                if (words >> source.NewSet().mTexture)
                    return !(words >> word);
                return true;
            }
            if (verb == "palette") {
                std::vector<std::string> bones;
                while (words >> word)
                    bones.push_back(word);
                source.mPalettes.push_back(bones);
                // The upper bound is the skinning cache's own bone limit. Refusing an empty
                // palette is what makes entry 0 valid for unused skin slots.
                return !bones.empty() && bones.size() <= size_t(SkinningMatrixCache::kMaxBones);
            }
            if (verb == "skin")
                return ParseSkin(words, source);
            if (verb == "tri") {
                long v[3];
                for (long& i : v)
                    if (!(words >> word) || !ParseInt(word, i))
                        return false;
                return !(words >> word) && AddTriangle(source, v);
            }
            if (verb == "octree") {
                source.CurrentSet().mbOctree = true;
                return !(words >> word);
            }
            if (verb == "animated")
                return bool(words >> word) && ParseInt(word, source.mAnimated) && !(words >> word);
            if (verb == "alpha" || verb == "smooth") {
                (verb == "alpha" ? source.mbAlpha : source.mbSmooth) = true;
                return !(words >> word);
            }
            // An unknown statement is an error here, unlike in the OBJ reader, so a misspelt verb
            // isn't silently dropped.
            return false;
        },
        error);
    // MakeMesh runs only after a complete read, so a bad statement leaves the mesh untouched.
    return read && MakeMesh(source, mesh, error);
}

bool BuildMeshFromObj(const std::string& text, const std::string& name, D3DMesh& mesh, std::string& error)
{
    MeshSource source;
    source.mName = name;
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> texCoords;
    // Each distinct (position, coordinates, normal) triple is one vertex.
    std::map<std::tuple<long, long, long>, uint16_t> vertices;
    std::vector<std::tuple<long, long, long>> order;
    bool withNormals = false, withCoords = false;

    // An OBJ index: from 1, or negative from the end; -1 when absent.
    const auto resolve = [](const std::string& word, size_t count, long& out) {
        // A missing part resolves to -1 and still succeeds, since coordinates and normals are
        // optional; the caller tests for a missing position itself.
        if (word.empty()) {
            out = -1;
            return true;
        }
        long i;
        if (!ParseInt(word, i) || i == 0)
            return false;
        // With 4 entries read so far, 3 gives 2 and -1 gives 3, the latest entry. -5 gives -1,
        // which the range test below turns away. Counting from the end uses the entries read up to
        // this face, not the file's total.
        out = i > 0 ? i - 1 : long(count) + i;
        return out >= 0 && size_t(out) < count;
    };
    const auto corner = [&](const std::string& word, uint16_t& out) {
        const size_t first = word.find('/');
        // "7/2/5" splits into 7, 2 and 5, and "7//5" leaves the middle part empty. For "7/2" there
        // is no second slash, so the length passed to substr is huge and gets cut at the end of
        // the word.
        const size_t second = first == std::string::npos ? std::string::npos : word.find('/', first + 1);
        const std::string p = word.substr(0, first);
        const std::string t = first == std::string::npos ? "" : word.substr(first + 1, second - first - 1);
        const std::string nrm = second == std::string::npos ? "" : word.substr(second + 1);
        std::tuple<long, long, long> key;
        if (p.empty() || !resolve(p, positions.size(), std::get<0>(key)) ||
            !resolve(t, texCoords.size(), std::get<1>(key)) || !resolve(nrm, normals.size(), std::get<2>(key)))
            return false;
        // A position used with different normals becomes several vertices: a cube with 8 positions
        // and a flat normal per face ends up with 24. The value stored in the map is the vertex's
        // place in order.
        auto found = vertices.find(key);
        if (found == vertices.end()) {
            if (order.size() == kMaxVertices)
                return false;
            found = vertices.emplace(key, uint16_t(order.size())).first;
            order.push_back(key);
            withCoords = withCoords || std::get<1>(key) >= 0;
            withNormals = withNormals || std::get<2>(key) >= 0;
        }
        out = found->second;
        return true;
    };
    const bool read = ReadTextStatements(
        text,
        [&](const std::string& verb, std::istringstream& words) {
            float f[4];
            if (verb == "v") {
                // An optional w (or vertex colour) after x, y, z is ignored.
                const int count = ParseFloats(words, f, 4);
                if (count < 3)
                    return false;
                positions.emplace_back(f[0], f[1], f[2]);
                return true;
            }
            if (verb == "vn") {
                if (ParseFloats(words, f, 3) != 3)
                    return false;
                normals.emplace_back(f[0], f[1], f[2]);
                return true;
            }
            if (verb == "vt") {
                // One to three numbers are read, but only the first two are kept, so a third
                // coordinate is accepted and dropped.
                const int count = ParseFloats(words, f, 3);
                if (count < 2)
                    return false;
                texCoords.emplace_back(f[0], f[1]);
                return true;
            }
            if (verb == "usemtl") {
                std::string material;
                if (!(words >> material))
                    return false;
                // Each usemtl opens a new set, even when it repeats an earlier material. OBJ has
                // no palettes, so the set can be added directly with its default palette.
                source.mSets.emplace_back();
                source.mSets.back().mTexture = material;
                return true;
            }
            if (verb == "f") {
                std::vector<uint16_t> polygon;
                std::string word;
                while (words >> word) {
                    uint16_t index;
                    if (!corner(word, index))
                        return false;
                    polygon.push_back(index);
                }
                if (polygon.size() < 3)
                    return false;
                SourceSet& set = source.CurrentSet();
                // The polygon is fanned from its first corner: a b c d gives a b c and a c d, and
                // n corners give n - 2 triangles. This covers the shape correctly when the polygon
                // is convex.
                for (size_t i = 1; i + 1 < polygon.size(); ++i)
                    set.mIndices.insert(set.mIndices.end(), {polygon[0], polygon[i], polygon[i + 1]});
                return true;
            }
            return true;
        },
        error);
    if (!read)
        return false;
    // Walking order puts each vertex at the index its faces already use. When only some corners
    // gave a normal or a coordinate, the others get zeros, so that the arrays stay as long as the
    // positions.
    for (const auto& [p, t, nrm] : order) {
        source.mPositions.push_back(positions[size_t(p)]);
        if (withNormals)
            source.mNormals.push_back(nrm >= 0 ? normals[size_t(nrm)] : Vector3(0.0f, 0.0f, 0.0f));
        if (withCoords)
            source.mTexCoords.push_back(t >= 0 ? texCoords[size_t(t)] : Vector2(0.0f, 0.0f));
    }
    return MakeMesh(source, mesh, error);
}

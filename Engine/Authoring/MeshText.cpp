#include "Authoring/MeshText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include "core/text/TextStatements.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/mesh/D3DMesh.h"

namespace {

// 16-bit indices address this many vertices.
constexpr size_t kMaxVertices = 65535;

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
};

struct MeshSource {
    std::string mName;
    std::vector<Vector3> mPositions;
    std::vector<Vector3> mNormals;
    std::vector<Vector2> mTexCoords;
    std::vector<SourceSet> mSets;
    long mAnimated = 0;
    bool mbAlpha = false;
    bool mbSmooth = false;

    SourceSet& CurrentSet()
    {
        if (mSets.empty())
            mSets.emplace_back();
        return mSets.back();
    }
};

std::string TextureName(const std::string& name)
{
    return name.find('.') == std::string::npos ? name + ".d3dtx" : name;
}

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

bool MakeMesh(MeshSource& source, D3DMesh& mesh, std::string& error)
{
    const size_t n = source.mPositions.size();
    if (n > kMaxVertices) {
        error = "more than 65535 vertices";
        return false;
    }
    if (source.mAnimated < 0 || size_t(source.mAnimated) > n) {
        error = "the animated-vertex count is past the vertices";
        return false;
    }
    mesh.mName = source.mName.c_str();
    mesh.mAnimatedVertexCount = int32_t(source.mAnimated);
    FillBuffer(mesh, D3DMesh::ePosition, source.mPositions.data(), n, 12);
    if (!source.mNormals.empty())
        FillBuffer(mesh, D3DMesh::eNormal, source.mNormals.data(), n, 12);
    if (!source.mTexCoords.empty())
        FillBuffer(mesh, D3DMesh::eUV0, source.mTexCoords.data(), n, 8);
    if (source.mAnimated > 0) {
        mesh.SetAnimatedPositions(reinterpret_cast<const uint8_t*>(source.mPositions.data()), uint32_t(n), 12);
        if (!source.mNormals.empty())
            mesh.SetAnimatedNormals(reinterpret_cast<const uint8_t*>(source.mNormals.data()), uint32_t(n), 12);
    }

    std::vector<uint16_t> indices;
    BoundingBox meshBox;
    bool anyVertex = false;
    for (SourceSet& from : source.mSets) {
        if (from.mIndices.empty())
            continue;
        D3DMesh::TriangleSet set;
        set.mStartIndex = int32_t(indices.size());
        set.mNumPrimitives = int32_t(from.mIndices.size() / 3);
        set.mNumTotalIndices = int32_t(from.mIndices.size());
        set.mMinVertIndex = *std::min_element(from.mIndices.begin(), from.mIndices.end());
        set.mMaxVertIndex = *std::max_element(from.mIndices.begin(), from.mIndices.end());
        set.mBoundingBox.SetToPoint(source.mPositions[from.mIndices[0]]);
        for (uint16_t i : from.mIndices)
            set.mBoundingBox.Extend(source.mPositions[i]);
        set.mBoundingSphere = SphereAround(set.mBoundingBox, source.mPositions, &from.mIndices);
        if (!anyVertex)
            meshBox = set.mBoundingBox;
        meshBox.Extend(set.mBoundingBox.mMin);
        meshBox.Extend(set.mBoundingBox.mMax);
        anyVertex = true;
        if (!from.mTexture.empty()) {
            const String name = TextureName(from.mTexture).c_str();
            int found = -1;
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
    if (!anyVertex && n > 0) {
        meshBox.SetToPoint(source.mPositions[0]);
        for (const Vector3& p : source.mPositions)
            meshBox.Extend(p);
    }
    mesh.mBoundingBox = meshBox;
    mesh.mBoundingSphere = SphereAround(meshBox, source.mPositions, nullptr);
    if (source.mbAlpha)
        mesh.CreateVertexAlphaBuffer();
    if (source.mbSmooth)
        mesh.ComputeSmoothNormals(reinterpret_cast<const uint8_t*>(source.mPositions.data()), 12);
    return true;
}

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
                if ((count != 3 && count != 6 && count != 8) || (parts >= 0 && count != parts) ||
                    source.mPositions.size() == kMaxVertices)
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
                source.mSets.emplace_back();
                if (words >> source.mSets.back().mTexture)
                    return !(words >> word);
                return true;
            }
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
            return false;
        },
        error);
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
        if (word.empty()) {
            out = -1;
            return true;
        }
        long i;
        if (!ParseInt(word, i) || i == 0)
            return false;
        out = i > 0 ? i - 1 : long(count) + i;
        return out >= 0 && size_t(out) < count;
    };
    const auto corner = [&](const std::string& word, uint16_t& out) {
        const size_t first = word.find('/');
        const size_t second = first == std::string::npos ? std::string::npos : word.find('/', first + 1);
        const std::string p = word.substr(0, first);
        const std::string t = first == std::string::npos ? "" : word.substr(first + 1, second - first - 1);
        const std::string nrm = second == std::string::npos ? "" : word.substr(second + 1);
        std::tuple<long, long, long> key;
        if (p.empty() || !resolve(p, positions.size(), std::get<0>(key)) ||
            !resolve(t, texCoords.size(), std::get<1>(key)) || !resolve(nrm, normals.size(), std::get<2>(key)))
            return false;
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
                for (size_t i = 1; i + 1 < polygon.size(); ++i)
                    set.mIndices.insert(set.mIndices.end(), {polygon[0], polygon[i], polygon[i + 1]});
                return true;
            }
            return true;
        },
        error);
    if (!read)
        return false;
    for (const auto& [p, t, nrm] : order) {
        source.mPositions.push_back(positions[size_t(p)]);
        if (withNormals)
            source.mNormals.push_back(nrm >= 0 ? normals[size_t(nrm)] : Vector3(0.0f, 0.0f, 0.0f));
        if (withCoords)
            source.mTexCoords.push_back(t >= 0 ? texCoords[size_t(t)] : Vector2(0.0f, 0.0f));
    }
    return MakeMesh(source, mesh, error);
}

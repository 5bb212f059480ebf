// velmora-mesh: writes ".d3dmesh" files through the engine's writer from a
// small text description (see Authoring/MeshText.h) or a Wavefront
// OBJ file, and prints a mesh back.
//     velmora-mesh write DESCRIPTION|FILE.obj OUT.d3dmesh | print FILE.d3dmesh
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "Authoring/MeshText.h"
#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "meta/MetaStream.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/device/RenderDevice.h"
#include "renderobjects/mesh/D3DMesh.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eRenderObjects>;

// Buffers live on a device of CPU memory: the tool has no GPU.
class LentDevice {
public:
    // The device is created 16 by 16, lent to the engine by raw pointer and kept alive by mDevice,
    // so a LentDevice has to outlive the meshes and buffers made on it.
    LentDevice() : mDevice(RecordingDevice::Create(16, 16))
    {
        // Tracing is turned off before the device is lent, so the engine's use of it is not
        // traced.
        mDevice->GetTrace().SetEnabled(false);
        RenderDevice::LendDevice(mDevice.Get());
    }
    // The body runs before mDevice is destroyed, so the loan ends while the device still exists.
    ~LentDevice() { RenderDevice::LendDevice(nullptr); }
    // A copy's destructor would end the loan while the first object still relied on it.
    LentDevice(const LentDevice&) = delete;
    LentDevice& operator=(const LentDevice&) = delete;

private:
    GfxRef<RecordingDevice> mDevice;
};

// The size test comes first because the subtraction would wrap around for a text shorter than the
// tail. Case counts.
bool EndsWith(const std::string& text, const char* tail)
{
    const std::string end(tail);
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Returns an empty string on success and otherwise the message to show. The text is already
// loaded; descriptionPath only picks the parser and names the input in errors.
std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    // The key is asked for before the engine starts, so a missing one ends the run before any mesh
    // is built.
    const std::string keyProblem = tool_support::CipherKeyProblem();
    if (!keyProblem.empty())
        return "cannot write \"" + outPath + "\" without the cipher key: " + keyProblem;
    Engine engine(outPath);
    LentDevice device;
    std::string error;
    bool written = false;
    {
        // The inner block destroys the mesh while the device and engine still exist; only the flag
        // outlives it.
        D3DMesh mesh;
        // Only the all-lower and all-upper endings count as OBJ: "a.Obj" goes to the text
        // description parser.
        const bool built = EndsWith(descriptionPath, ".obj") || EndsWith(descriptionPath, ".OBJ")
                               ? BuildMeshFromObj(text, engine.mName, mesh, error)
                               : BuildMeshFromText(text, engine.mName, mesh, error);
        if (!built)
            return descriptionPath + ": " + error;
        written = MetaStream::WriteObjectFile(engine.EnginePath(), &mesh, GetMetaClassDescription<D3DMesh>());
    }
    if (!written)
        return "cannot write \"" + outPath + "\": " + tool_support::LastFileErrorCause() + "; the file is unchanged";
    return std::string();
}

// Prints a node before its children, so the depth column (0 at the root) is enough to rebuild the
// tree.
void PrintOctree(const Octree_Triangles::OTNode& node, int depth)
{
    // A node without its own index buffer prints -1. The child column follows the flag, giving 8
    // or 0, while the recursion below skips null children.
    std::printf("  node\t%d\tbuffer\t%d\tbegin\t%d\ttriangles\t%d\tduplicated\t%d\tchildren\t%d\n", depth,
                node.mbHasIndexBuffer ? node.mIndexBufferID : -1, node.mBeginIndex, node.mNumPrimitives,
                node.mNumDuplicatedTrianges, node.mbHasChildren ? 8 : 0);
    for (const auto& child : node.mChildren)
        if (child)
            PrintOctree(*child, depth + 1);
}

// Each vertex's palette entries and weights, the pairs of zero weight left out.
void PrintSkins(const D3DMesh& mesh)
{
    // A mesh lacking either the weight or the index buffer prints no skin lines.
    Z6VertexBuffer* weights = mesh.GetVertexBuffer(D3DMesh::eBlendWeight);
    Z6VertexBuffer* bones = mesh.GetVertexBuffer(D3DMesh::eBlendIndex);
    if (!weights || !bones || !weights->Lock(true))
        return;
    if (bones->Lock(true) && weights->GetLockedData() && bones->GetLockedData()) {
        // The smaller count keeps the loop inside both buffers should they differ in length.
        const int count = std::min(weights->mNumVerts, bones->mNumVerts);
        for (int v = 0; v < count; ++v) {
            float w[3];
            // Weights are read as three floats, 12 bytes a vertex, and indices as four bytes:
            // vertex 5 starts at byte 60 in one and byte 20 in the other.
            std::memcpy(w, weights->GetLockedData() + size_t(v) * 12, sizeof w);
            const uint8_t* index = bones->GetLockedData() + size_t(v) * 4;
            // The fourth weight is what the three stored leave of 1.
            const float all[4] = {w[0], w[1], w[2], 1.0f - w[0] - w[1] - w[2]};
            std::printf("skin\t%d", v);
            // The small threshold also drops what rounding may leave in the computed fourth
            // weight. Stored weights 0.5, 0.25, 0.25 leave 0, so three pairs are printed.
            for (int k = 0; k < 4; ++k)
                if (all[k] > 1e-6f)
                    std::printf("\t%d %g", index[k], all[k]);
            std::printf("\n");
        }
        bones->Unlock();
    }
    // Reached whether or not the bone buffer could be locked, so the weights' lock is released
    // either way.
    weights->Unlock();
}

std::string Print(const std::string& path)
{
    Engine engine(path);
    LentDevice device;
    // Declared after the engine and the device, the handle is destroyed before them.
    const Handle<D3DMesh> handle{String(engine.mName.c_str())};
    const D3DMesh* mesh = handle.GetObject();
    if (!mesh)
        return "\"" + path + "\" is not a readable mesh";
    std::printf("name\t%s\nversion\t%d\nflags\t0x%x\nvertices\t%d\nindices\t%d\n", mesh->mName.c_str(), mesh->mVersion,
                mesh->mFlags.mFlags, mesh->GetVertexCount(),
                mesh->mpIndexBuffer ? mesh->mpIndexBuffer->mNumIndicies : 0);
    const BoundingBox& box = mesh->mBoundingBox;
    std::printf("box\t%g %g %g\t%g %g %g\nsphere\t%g %g %g\t%g\n", box.mMin.x, box.mMin.y, box.mMin.z, box.mMax.x,
                box.mMax.y, box.mMax.z, mesh->mBoundingSphere.mCenter.x, mesh->mBoundingSphere.mCenter.y,
                mesh->mBoundingSphere.mCenter.z, mesh->mBoundingSphere.mRadius);
    // The slot number indexes both the mesh's buffers and kSlots, which pairs each buffer with its
    // flag. Empty slots print nothing.
    for (int slot = 0; slot < D3DMesh::eVertexBufferSlots; ++slot)
        if (const Z6VertexBuffer* buffer = mesh->GetVertexBuffer(D3DMesh::VertexBufferSlot(slot)))
            std::printf("buffer\t0x%x\tvertices\t%d\tsize\t%d\n", D3DMesh::kSlots[slot].mFlag, buffer->mNumVerts,
                        buffer->mVertSize);
    if (mesh->mbDeformable)
        std::printf("deformable\tyes\n");
    // Bone names are kept as their checksums only, as a skeleton's joints.
    for (int p = 0; p < mesh->mBonePalettes.GetSize(); ++p) {
        std::printf("palette\t%d\tbones\t%d\n", p, mesh->mBonePalettes[p].GetSize());
        for (int b = 0; b < mesh->mBonePalettes[p].GetSize(); ++b)
            std::printf("  bone\t%d\t%016" PRIx64 "\n", b, mesh->mBonePalettes[p][b].mBoneName.mCrc64);
    }
    PrintSkins(*mesh);
    for (int t = 0; t < mesh->mDiffuseTextures.GetSize(); ++t)
        std::printf("texture\t%d\t%s\n", t, mesh->mDiffuseTextures[t].mName.GetObjectName().c_str());
    // Sets name their texture and palette by index, matching the numbers in the texture and
    // palette lines printed above.
    for (int s = 0; s < mesh->mTriangleSets.GetSize(); ++s) {
        const D3DMesh::TriangleSet& set = mesh->mTriangleSets[s];
        std::printf("set\t%d\tstart\t%d\ttriangles\t%d\ttexture\t%d\toctree\t%s\n", s, set.mStartIndex,
                    set.mNumPrimitives, set.mDiffuseTextureIndex, set.mbHasOctree ? "yes" : "no");
        if (set.mBonePaletteIndex >= 0)
            std::printf("  palette\t%d\n", set.mBonePaletteIndex);
        // The octree column above shows the stored flag; the tree itself is printed only if the
        // pointer and its root are there.
        if (set.mpOctree && set.mpOctree->GetRoot()) {
            std::printf("  buffers\t%d\n", set.mpOctree->mNumIndexBuffers);
            PrintOctree(*set.mpOctree->GetRoot(), 0);
        }
    }
    return std::string();
}

// Both functions report in the same way: an empty string for success, a message otherwise.
constexpr tool_support::DescriptionTool kTool{"velmora-mesh", "d3dmesh", &Write, &Print};

} // namespace

int main(int argc, char** argv)
{
    return kTool.Run(argc, argv);
}

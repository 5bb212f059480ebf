// velmora-wbox: writes ".wbox" walk-box files from a small text description
// or a Wavefront OBJ file (see Authoring/WalkBoxesText.h) through the
// engine's writer, and prints them back as the engine loads them.
#include <cctype>
#include <cstdio>
#include <string>

#include "Authoring/WalkBoxesText.h"
#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "resource/Handle.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eNavigation>;

// Only the text is lowered, so the ending must be passed in lower case. A text shorter than the
// ending is refused first, which keeps the index from wrapping below zero.
bool EndsWith(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    // The extension alone picks the builder: "room.OBJ" is parsed as Wavefront OBJ, and a name
    // with another ending or none is parsed as a text description.
    const bool obj = EndsWith(descriptionPath, ".obj");
    return tool_support::WriteDescribed<Engine, WalkBoxes>(obj ? &BuildWalkBoxesFromObj : &BuildWalkBoxesFromText,
                                                           descriptionPath, text, outPath);
}

// Starts with a tab and ends without a newline, so it extends a line the caller has begun and the
// caller must finish it.
void PrintVector(const char* label, const Vector3& v)
{
    std::printf("\t%s\t%g %g %g", label, double(v.x), double(v.y), double(v.z));
}

// The loaded walk boxes: quads have become triangles, and everything derived
// is what the engine's build made of the stored corners.
std::string Print(const std::string& path)
{
    // Declared before the handle so that it is destroyed after it: the handle is looked up by the
    // name this object supplies. The result is an empty string on success and a message when the
    // object cannot be loaded.
    Engine engine(path);
    const Handle<WalkBoxes> handle{String(engine.mName.c_str())};
    const WalkBoxes* boxes = handle.GetObject();
    if (!boxes)
        return "\"" + path + "\" is not a readable walk-box file";
    std::printf("name\t%s\n", boxes->mName.c_str());
    std::printf("verts\t%d\n", boxes->mVerts.GetSize());
    // The index is printed with each vertex because the triangles below name their corners by
    // number.
    for (int i = 0; i < boxes->mVerts.GetSize(); ++i) {
        std::printf("vert\t%d\tflags\t0x%x", i, unsigned(boxes->mVerts[i].mFlags.mFlags));
        PrintVector("pos", boxes->mVerts[i].mPos);
        std::printf("\n");
    }
    std::printf("normals\t%d\n", boxes->mNormals.GetSize());
    for (int i = 0; i < boxes->mNormals.GetSize(); ++i) {
        std::printf("normal\t%d", i);
        PrintVector("dir", boxes->mNormals[i]);
        std::printf("\n");
    }
    std::printf("tris\t%d\n", boxes->mTris.GetSize());
    for (int t = 0; t < boxes->mTris.GetSize(); ++t) {
        const WalkBoxes::Tri& tri = boxes->mTris[t];
        std::printf("tri\t%d\tcorners\t%d %d %d\tflags\t0x%x\tnormal\t%d\tbuddy\t%d\n", t, int(tri.mVerts[0]),
                    int(tri.mVerts[1]), int(tri.mVerts[2]), unsigned(tri.mFlags.mFlags), int(tri.mNormal),
                    int(tri.mQuadBuddy));
        // Each triangle is followed by three edge lines and then three corner lines, indented to
        // show that they belong to the tri line above.
        for (int k = 0; k < 3; ++k) {
            const WalkBoxes::Edge& edge = tri.mEdgeInfo[k];
            std::printf("  edge\t%d\tbits\t0x%x\tneighbour\t%d\t%d\tdir\t%d\n", k, unsigned(edge.mEdgeFlags),
                        int(edge.mEdgeDest), int(edge.mEdgeDestEdge), int(edge.mEdgeDir));
        }
        for (int k = 0; k < 3; ++k)
            std::printf("  corner\t%d\toffset\t%d\tscale\t%g\n", k, int(tri.mVertOffsets[k]),
                        double(tri.mVertScales[k]));
    }
    // Only the count is printed here, while vertices, normals and triangles are listed in full.
    std::printf("quads\t%d\n", boxes->mQuads.GetSize());
    return std::string();
}

// Ties the extension to the two functions above, so their signatures must keep matching what
// DescriptionTool expects.
constexpr tool_support::DescriptionTool kTool{"velmora-wbox", "wbox", &Write, &Print};

} // namespace

int main(int argc, char** argv)
{
    return kTool.Run(argc, argv);
}

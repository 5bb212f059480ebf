/*
 * Tests how walk boxes are stored and read back, and the two text forms they can be built from. A
 * writer kept separate from the real serializer spells out the expected bytes, which serve both as
 * a check on saving and as the base that the damaged files are cut or patched from. Loads go
 * through resource handles, and the captured console lines are compared as strictly as the loaded
 * data. Saving turns quads into triangles in the object being saved, so tests that still need the
 * quads work on a second copy.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/memory/Heap.h"
#include "resource/Handle.h"
#include "WalkBoxesTestSupport.h"

namespace walkboxes_test {
namespace {

// Two stored triangles, a quad beside them whose corners 1 and 2 lie within
// the vertex tolerance of stored vertices, and a degenerate stored triangle.
const char* const kRoom = "name stored-name\n"
                          "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\n"
                          "v 1.0000001 0 0\nv 2 0 0\nv 1 0 1.0000004\nv 2 0 1\n"
                          "v 5 0 5\nv 6 0 6\nv 7 0 7\n"
                          "tri 0 1 2\ntri 0 2 3\ntri 8 9 10\nflags 0x20\nbuddy 7\n"
                          "quad 4 5 6 7\n";

// The stored form of one triangle, member by member as the layout gives it.
void WriteTri(ByteWriter& w, const WalkBoxes::Tri& t)
{
    // Begin and End enclose a block that starts with its own size. The four leading fields stand
    // bare, while each fixed array has a block of its own. An edge's mEdgeFlags is not written.
    w.U32(t.mFlags.mFlags).I32(t.mNormal).I32(t.mQuadBuddy).F32(t.mMaxRadius);
    w.Begin().I32(t.mVerts[0]).I32(t.mVerts[1]).I32(t.mVerts[2]).End();
    w.Begin();
    for (const WalkBoxes::Edge& e : t.mEdgeInfo)
        w.I32(e.mV1).I32(e.mV2).I32(e.mEdgeDest).I32(e.mEdgeDestEdge).I32(e.mEdgeDir).F32(e.mMaxRadius);
    w.End();
    w.Begin().I32(t.mVertOffsets[0]).I32(t.mVertOffsets[1]).I32(t.mVertOffsets[2]).End();
    w.Begin().F32(t.mVertScales[0]).F32(t.mVertScales[1]).F32(t.mVertScales[2]).End();
}

// Gives the expected payload: name, triangles, vertices, normals and quads, each in a block, with
// a count first in the four arrays. Vertices and normals follow one another bare, but each quad
// has a nested block. The quads are written as they stand, so pass an object that has not been
// saved yet.
Bytes Layout(const WalkBoxes& boxes)
{
    ByteWriter w;
    w.Begin().Str(boxes.mName.c_str()).End();
    w.Begin().U32(uint32_t(boxes.mTris.GetSize()));
    for (const WalkBoxes::Tri& t : boxes.mTris)
        WriteTri(w, t);
    w.End();
    w.Begin().U32(uint32_t(boxes.mVerts.GetSize()));
    for (const WalkBoxes::Vert& v : boxes.mVerts)
        w.U32(v.mFlags.mFlags).F32(v.mPos.x).F32(v.mPos.y).F32(v.mPos.z);
    w.End();
    w.Begin().U32(uint32_t(boxes.mNormals.GetSize()));
    for (const Vector3& n : boxes.mNormals)
        w.F32(n.x).F32(n.y).F32(n.z);
    w.End();
    w.Begin().U32(uint32_t(boxes.mQuads.GetSize()));
    for (const WalkBoxes::Quad& q : boxes.mQuads)
        w.Begin().I32(q.mVerts[0]).I32(q.mVerts[1]).I32(q.mVerts[2]).I32(q.mVerts[3]).End();
    w.End();
    return w.Get();
}

// Compares what a topology build derives, along with positions and corners. Names, quads, vertex
// flags, radii and the edges' mV1 and mV2 are not compared. The size checks come first because the
// loops index both objects by the sizes of the first; a failed one leaves just this helper, and
// the calling test goes on.
void ExpectSameTopology(const WalkBoxes& a, const WalkBoxes& b)
{
    ASSERT_EQ(a.mTris.GetSize(), b.mTris.GetSize());
    ASSERT_EQ(a.mVerts.GetSize(), b.mVerts.GetSize());
    ASSERT_EQ(a.mNormals.GetSize(), b.mNormals.GetSize());
    for (int i = 0; i < a.mNormals.GetSize(); ++i)
        EXPECT_EQ(a.mNormals[i], b.mNormals[i]) << i;
    for (int i = 0; i < a.mVerts.GetSize(); ++i)
        EXPECT_EQ(a.mVerts[i].mPos, b.mVerts[i].mPos) << i;
    for (int t = 0; t < a.mTris.GetSize(); ++t) {
        SCOPED_TRACE(t);
        const WalkBoxes::Tri& x = a.mTris[t];
        const WalkBoxes::Tri& y = b.mTris[t];
        EXPECT_EQ(x.mFlags.mFlags, y.mFlags.mFlags);
        EXPECT_EQ(x.mNormal, y.mNormal);
        EXPECT_EQ(x.mQuadBuddy, y.mQuadBuddy);
        EXPECT_EQ(x.mVerts, y.mVerts);
        EXPECT_EQ(x.mVertOffsets, y.mVertOffsets);
        EXPECT_EQ(x.mVertScales, y.mVertScales);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(x.mEdgeInfo[k].mEdgeFlags, y.mEdgeInfo[k].mEdgeFlags);
            EXPECT_EQ(x.mEdgeInfo[k].mEdgeDest, y.mEdgeInfo[k].mEdgeDest);
            EXPECT_EQ(x.mEdgeInfo[k].mEdgeDestEdge, y.mEdgeInfo[k].mEdgeDestEdge);
            EXPECT_EQ(x.mEdgeInfo[k].mEdgeDir, y.mEdgeInfo[k].mEdgeDir);
        }
    }
}

TEST_F(WalkBoxesTest, QuadsLoadAsTwoTrianglesEachAfterTheStoredOnes)
{
    WalkBoxes written;
    FromText(kRoom, written);
    WriteFile("Room.wbox", written);
    // Writing converted the quad in memory; the file keeps it.
    EXPECT_EQ(written.mQuads.GetSize(), 0);
    EXPECT_EQ(written.mTris.GetSize(), 5);

    // Drops the lines that saving printed, so that the final comparison sees the load alone.
    mCapture.Clear();
    const Handle<WalkBoxes> handle(String("Room.wbox"));
    const WalkBoxes* boxes = handle.GetObject();
    ASSERT_NE(boxes, nullptr);
    // The name comes from the file, in lower case, and replaces the stored one.
    EXPECT_EQ(boxes->mName, String("room.wbox"));
    EXPECT_EQ(boxes->mQuads.GetSize(), 0);
    ASSERT_EQ(boxes->mTris.GetSize(), 5);
    // Corners 1 and 2 of the quad are within the tolerance of vertices 1 and
    // 2; the others are the quad's own.
    EXPECT_EQ(boxes->mVerts.GetSize(), 11);
    // The quad 4 5 6 7 splits into 4 5 6 and 7 6 5. Vertices 4 and 6 are replaced by 1 and 2,
    // which lie within the tolerance, giving 1 5 2 and 7 2 5. No vertex is added or dropped, so
    // the count stays at 11.
    EXPECT_EQ(boxes->mTris[3].mVerts, (SArray<int32_t, 3>{{1, 5, 2}}));
    EXPECT_EQ(boxes->mTris[4].mVerts, (SArray<int32_t, 3>{{7, 2, 5}}));
    EXPECT_EQ(boxes->mTris[3].mQuadBuddy, -1);
    EXPECT_EQ(boxes->mTris[4].mQuadBuddy, -1);
    // Edge 1 of triangle 3 runs from vertex 5 to 2, which triangle 4 shares in the other
    // direction.
    EXPECT_EQ(boxes->mTris[3].mEdgeInfo[1].mEdgeDest, 4);
    EXPECT_EQ(boxes->mTris[3].mEdgeInfo[2].mEdgeDest, 0); // back to the room through 2-1
    // The stored triangle keeps its bits and its buddy; 0x40 is derived.
    EXPECT_EQ(boxes->mTris[2].mFlags.mFlags, 0x60u);
    EXPECT_EQ(boxes->mTris[2].mQuadBuddy, 7);
    // One line per build that held the degenerate triangle: one per added
    // triangle and the last build.
    const ConsoleLine bad{0, "", "Walkboxes have bad triangle (#2)"};
    EXPECT_EQ(mCapture.Lines(), (Lines{bad, bad, bad, {2, "Cache", "Loaded: room.wbox"}}));
}

// The one build after all quads gives what the build after each added
// triangle gives, console lines included.
TEST_F(WalkBoxesTest, LoadingGivesWhatABuildAfterEachTriangleGives)
{
    // This triangle's corners lie on one line, so each build reports it, and the number of console
    // lines gives the number of builds.
    std::string text = "v 9 0 9\nv 9.5 0 9.5\nv 10 0 10\ntri 0 1 2\n";
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            text += "v " + std::to_string(i) + " 0 " + std::to_string(j) + "\n";
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // The three vertices above come first, so grid point (i, j) has index 3 + i * 6 + j.
            // The quad lists (i, j), (i+1, j), (i, j+1), (i+1, j+1), row by row rather than around
            // its outline.
            const int v = 3 + i * 6 + j;
            text += "quad " + std::to_string(v) + " " + std::to_string(v + 6) + " " + std::to_string(v + 1) + " " +
                    std::to_string(v + 7) + "\n";
        }
    WalkBoxes written;
    FromText(text, written);
    // Copied before the write, which would otherwise have used up the quads needed below.
    WalkBoxes expected = written;
    WriteFile("Grid.wbox", written);
    mCapture.Clear();
    const Handle<WalkBoxes> handle(String("Grid.wbox"));
    const WalkBoxes* loaded = handle.GetObject();
    ASSERT_NE(loaded, nullptr);
    const Lines loadLines = mCapture.Lines();

    mCapture.Clear();
    // The loop walks a copy, so it does not depend on what AddTri does to the array. For the same
    // reason pos returns a position by value, not a reference into vertices that may move as the
    // array grows.
    const DCArray<WalkBoxes::Quad> quads = expected.mQuads;
    for (const WalkBoxes::Quad& q : quads) {
        const auto pos = [&](int i) { return expected.mVerts[q.mVerts[i]].mPos; };
        expected.AddTri(pos(0), pos(1), pos(2), false);
        // Corners 3, 2, 1 give the second half the same winding as 0, 1, 2.
        expected.AddTri(pos(3), pos(2), pos(1), false);
    }
    expected.UpdateTopology();
    Lines sequence = mCapture.Lines();
    sequence.push_back({2, "Cache", "Loaded: grid.wbox"});
    EXPECT_EQ(loadLines, sequence);
    // 25 quads give 50 added triangles with one line each; the last build and the cache line make
    // 52.
    EXPECT_EQ(sequence.size(), 52u);
    ExpectSameTopology(*loaded, expected);
}

TEST_F(WalkBoxesTest, AFileRoundTripsAndIsLaidOutAsStored)
{
    WalkBoxes square;
    // The flags apply to the last triangle and the last vertex listed before them, as the checks
    // on triangle 1 and vertex 3 show.
    FromText(std::string("name plain\n") + kSquare + "flags 0x800\nvflags 0x4\n", square);
    EXPECT_EQ(Payload(square), Layout(square));
    WriteFile("Square.wbox", square);
    const Handle<WalkBoxes> handle(String("Square.wbox"));
    WalkBoxes* loaded = handle.GetObject();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->mName, String("square.wbox"));
    ExpectSameTopology(*loaded, square);
    EXPECT_EQ(loaded->mVerts[3].mFlags.mFlags, 0x4u);
    EXPECT_EQ(loaded->mTris[1].mFlags.mFlags, 0x800u);
    // Written again, it gives the bytes its source gives under the same name.
    WriteFile("Again.wbox", *loaded);
    // The loaded object is named after its file, so the source must take that name before the
    // bytes can match.
    WalkBoxes renamed = square;
    renamed.mName = "square.wbox";
    WriteFile("Same.wbox", renamed);
    EXPECT_EQ(FileBytes("Again.wbox"), FileBytes("Same.wbox"));

    // Every type the default serialization wrote is listed with its layout
    // fingerprint; the walk boxes' own serializer is listed too.
    MetaStreamMemory out;
    Serialize(square, out);
    std::vector<std::string> listed;
    for (const MetaVersionEntry& entry : out.GetVersionList())
        listed.push_back(MetaClassDescription::FindBySymbol(entry.mTypeSymbol)->mTypeName);
    // Sorted because the order of the version list is not part of the test. The square holds no
    // quads, so WalkBoxes::Quad is not among the types.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed,
              (std::vector<std::string>{"Flags", "WalkBoxes", "WalkBoxes::Edge", "WalkBoxes::Tri", "WalkBoxes::Vert"}));
}

TEST_F(WalkBoxesTest, AnEmptyFileLoadsEmpty)
{
    WalkBoxes empty;
    WriteFile("Empty.wbox", empty);
    mCapture.Clear();
    const Handle<WalkBoxes> handle(String("Empty.wbox"));
    const WalkBoxes* loaded = handle.GetObject();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->mTris.GetSize(), 0);
    EXPECT_EQ(loaded->mVerts.GetSize(), 0);
    EXPECT_EQ(loaded->mNormals.GetSize(), 0);
    // With nothing to build from, the cache line is the single line printed.
    EXPECT_EQ(mCapture.Lines(), (Lines{{2, "Cache", "Loaded: empty.wbox"}}));
}

// Damaged files: the load fails with a line naming the file, the record is
// marked failed and nothing of the partial object is kept.
TEST_F(WalkBoxesTest, BadFilesFailWithALineNamingTheFile)
{
    WalkBoxes room;
    FromText(kRoom, room);
    // Payload converts the quad in the object it is given, so a second object keeps the quad for
    // Layout.
    WalkBoxes unconverted;
    FromText(kRoom, unconverted);
    const Bytes good = Layout(unconverted);
    ASSERT_EQ(Payload(room), good);

    // Offsets of fields in the payload, from the stored layout.
    const size_t nameBlock = 4 + 4 + std::strlen("stored-name");
    const size_t trisCount = nameBlock + 4;
    const size_t firstTriVerts = trisCount + 4 + 16 + 4;
    // Four leading fields, then blocks for corners, edges, offsets and scales: 4 + 3 * 4 = 16 for
    // the small ones and 4 + 3 * 24 = 76 for the edges, 140 bytes in all.
    const size_t triSize = 16 + 16 + 76 + 16 + 16;
    const size_t vertsBlock = nameBlock + 4 + 4 + 3 * triSize;
    const size_t firstVertX = vertsBlock + 4 + 4 + 4;
    const size_t quadsBlock = vertsBlock + 4 + 4 + 11 * 16 + 4 + 4 + size_t(unconverted.mNormals.GetSize()) * 12;
    const size_t firstQuadVerts = quadsBlock + 4 + 4 + 4;

    // Overwrites four bytes in a fresh copy, so each value passed must be four bytes wide. memcpy
    // is needed because the offsets are not aligned.
    const auto patched = [&](size_t at, const void* value) {
        Bytes bytes = good;
        std::memcpy(bytes.data() + at, value, 4);
        return bytes;
    };
    // The room has 11 vertices, 0 to 10, so this is the first index out of range.
    const int32_t past = 11;
    const int32_t negative = -1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const uint32_t huge = 0x7FFFFFFF;
    struct Case {
        const char* name;
        Bytes payload;
        Lines lines;
    };
    const std::string corners = "a triangle or quad names a vertex that does not exist";
    const std::string position = "a vertex position is not a finite number";
    const std::string cut = "the file is damaged or ends early";
    // With the huge count, a fourth triangle is read from the vertex block: its size, its count
    // and the first vertex's flags and x pass as the four fields, and y, which is 0, as a block
    // size. The cut file ends 12 bytes into the vertex block, whose size is 4 + 4 + 11 * 16 = 184,
    // more than is left.
    const Case cases[] = {
        {"tri.wbox", patched(firstTriVerts + 4, &past), {{0, "", "Walk boxes \"tri.wbox\": " + corners}}},
        {"negative.wbox", patched(firstTriVerts, &negative), {{0, "", "Walk boxes \"negative.wbox\": " + corners}}},
        {"quad.wbox", patched(firstQuadVerts + 12, &past), {{0, "", "Walk boxes \"quad.wbox\": " + corners}}},
        {"nan.wbox", patched(firstVertX + 4, &nan), {{0, "", "Walk boxes \"nan.wbox\": " + position}}},
        {"inf.wbox", patched(firstVertX, &inf), {{0, "", "Walk boxes \"inf.wbox\": " + position}}},
        {"count.wbox",
         patched(trisCount, &huge),
         {{0, "FileSystem", "MetaStream: bad block size 0 in "},
          {0, "", "DCArray<WalkBoxes::Tri>: stream ended after 3 of 2147483647 elements"},
          {0, "", "Walk boxes \"count.wbox\": " + cut}}},
        {"cut.wbox",
         Bytes(good.begin(), good.begin() + long(firstVertX)),
         {{0, "FileSystem", "MetaStream: bad block size 184 in "},
          {0, "", "DCArray<WalkBoxes::Vert>: stream ended after 0 of 11 elements"},
          {0, "", "Walk boxes \"cut.wbox\": " + cut}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRawFile(c.name, c.payload);
        mCapture.Clear();
        const int64_t before = Heap::GetAllocatedBytes();
        const Handle<WalkBoxes> handle(String(c.name));
        EXPECT_EQ(handle.GetObject(), nullptr);
        EXPECT_TRUE(handle.HasLoadFailed());
        // The count must not be trusted with memory up front: 2147483647 triangles of 140 bytes
        // would take about 300 GB, while a failed load may keep less than 1 MB.
        EXPECT_LT(Heap::GetAllocatedBytes() - before, 1024 * 1024);
        Lines expected = c.lines;
        expected.push_back({1, "Cache", std::string("Failed to load: ") + c.name});
        // The meta stream's own lines name the file by its whole path: only
        // their start is compared. The flush of the previous case's record
        // is not this load's.
        Lines lines;
        for (ConsoleLine line : mCapture.Lines()) {
            // rfind with position 0 tests for a prefix.
            if (line.text.rfind("ObjCacheMgr::FlushCachedObject", 0) == 0)
                continue;
            if (line.channel == "FileSystem")
                line.text = line.text.substr(0, line.text.find(" in ") + 4);
            lines.push_back(line);
        }
        EXPECT_EQ(lines, expected);
    }

    // Read straight from a payload, the object keeps nothing.
    WalkBoxes read;
    // The quads are stored last, so triangles and vertices have already been read when the bad
    // corner is found, and they must be cleared again.
    const Bytes bad = patched(firstQuadVerts, &past);
    MetaStreamMemory in(bad.data(), bad.size());
    EXPECT_EQ(Serialize(read, in), eMetaOp_Fail);
    EXPECT_TRUE(in.HasFailed());
    EXPECT_EQ(read.mTris.GetSize(), 0);
    EXPECT_EQ(read.mVerts.GetSize(), 0);
    EXPECT_EQ(read.mQuads.GetSize(), 0);
}

TEST_F(WalkBoxesTest, TheTextFormsRefuseWhatTheyCannotUse)
{
    // In order: corners before any vertex, a fourth corner with three vertices, a number that is
    // not finite, flags with no triangle before them, a missing coordinate and an unknown word.
    // Line numbers in the messages count from 1.
    const std::pair<const char*, const char*> cases[] = {
        {"tri 0 1 2\n", "line 1: cannot use \"tri 0 1 2\""},
        {"v 0 0 0\nv 1 0 0\nv 0 0 1\nquad 0 1 2 3\n", "line 4: cannot use \"quad 0 1 2 3\""},
        {"v 0 0 nan\n", "line 1: cannot use \"v 0 0 nan\""},
        {"flags 1\n", "line 1: cannot use \"flags 1\""},
        {"v 1 2\n", "line 1: cannot use \"v 1 2\""},
        {"wall 1\n", "line 1: cannot use \"wall 1\""},
    };
    for (const auto& [text, message] : cases) {
        WalkBoxes boxes;
        std::string error;
        EXPECT_FALSE(BuildWalkBoxesFromText(text, boxes, error)) << text;
        EXPECT_EQ(error, message);
    }
    WalkBoxes boxes;
    std::string error;
    // Face indices count from 1 here, so 3 is one past the two vertices.
    EXPECT_FALSE(BuildWalkBoxesFromObj("v 0 0 0\nv 1 0 0\nf 1 2 3\n", boxes, error));
    EXPECT_EQ(error, "line 3: cannot use \"f 1 2 3\"");
}

TEST_F(WalkBoxesTest, AnObjFileGivesTrianglesQuadsAndFans)
{
    WalkBoxes boxes;
    std::string error;
    // Negative indices count back from the latest vertex: with eight read, -3 is the sixth, index
    // 5. Only the number before the first slash picks the vertex, and a fourth coordinate is
    // accepted.
    ASSERT_TRUE(BuildWalkBoxesFromObj("# floor\no floor\nv 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1 1.0\nvn 0 1 0\n"
                                      "v 2 0 0\nv 2 0 1\nv 3 0 0.5\nv 2.5 0 -1\n"
                                      "f 1//1 2//1 3//1 4//1\nf 2/1 5 -3\nf 5 8 7 -3 6\n",
                                      boxes, error))
        << error;
    ASSERT_EQ(boxes.mQuads.GetSize(), 1);
    // The face goes around the outline as 0 1 2 3, while a stored quad goes row by row, so the
    // last two corners change places.
    EXPECT_EQ(boxes.mQuads[0].mVerts, (SArray<int32_t, 4>{{0, 1, 3, 2}}));
    ASSERT_EQ(boxes.mTris.GetSize(), 4);
    EXPECT_EQ(boxes.mTris[0].mVerts, (SArray<int32_t, 3>{{1, 4, 5}}));
    // The five corners 4, 7, 6, 5, 5 become a fan around the first: 4 7 6, 4 6 5 and 4 5 5. The
    // last has a repeated corner and is kept.
    EXPECT_EQ(boxes.mTris[1].mVerts, (SArray<int32_t, 3>{{4, 7, 6}}));
    EXPECT_EQ(boxes.mTris[3].mVerts, (SArray<int32_t, 3>{{4, 5, 5}}));
    // The quad's two triangles keep the loop's winding: one normal for all.
    WriteFile("Floor.wbox", boxes);
    const Handle<WalkBoxes> handle(String("Floor.wbox"));
    ASSERT_NE(handle.GetObject(), nullptr);
    // The four stored triangles come first, so the quad's halves are 4 and 5.
    EXPECT_EQ(handle.GetObject()->mTris[4].mNormal, handle.GetObject()->mTris[5].mNormal);
}

} // namespace
} // namespace walkboxes_test

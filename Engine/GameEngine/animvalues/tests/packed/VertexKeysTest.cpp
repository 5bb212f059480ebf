/*
 * Checks curves whose keys are whole sets of packed vertex positions or normals. Most tests lay
 * key bits by hand or through the encoder, join them with whole-second times and a vertex count
 * into a stored value, load that, and sample it through Vertices. The results go to
 * ExpectVertices, set against values rebuilt here with Delta or against a freshly loaded curve.
 * The first test calls the decoder directly, with no curve around it. The last ones cover curves
 * without keys, runs longer than the vertex count and stored data that loading must refuse, where
 * the captured console text is compared too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/KeyStreamReading.h"
#include "../support/VertexKeyEncoder.h"
#include "animvalues/packed/CompressedVertexNormalKeys.h"
#include "animvalues/packed/CompressedVertexPositionKeys.h"
#include "core/codec/DecodeVertexKeys.h"
#include "Install/EngineInstall.h"
#include "support/ConsoleCapture.h"

using namespace animvalues_test;

namespace {

using PositionSample = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;

// Registers the engine types before each test, as loading and sampling work on registered types.
// The capture is a member, so each test starts with its own.
class VertexKeysTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
    velmora_test::ConsoleCapture mCapture;
};

// The symmetric rule, written out here.
float Delta(uint32_t v, uint32_t bits, float scale)
{
    // Zero bits must be caught first, since (1 << 0) - 1 would make the divisor 0. With 2 bits and
    // scale 2 the fields 0, 1, 2, 3 give -2, -2/3, 2/3 and 2, so no field gives exactly 0. The
    // shift needs bits below 32.
    return bits == 0 ? 0.0f : -scale + 2.0f * scale * float(v) / float((1u << bits) - 1u);
}

// Key times 0, 1, 2, ... s, one per key.
Bytes WholeSecondTimes(int keys)
{
    std::vector<float> times;
    for (int i = 0; i < keys; ++i)
        times.push_back(float(i));
    // A single block spans all the keys, so its count has to equal the number of times in the
    // list.
    return EncodeTimes(times, {{keys, false, 12, 1.5f}});
}

// Samples the curve and copies its vertices out, keeping the first three floats of each. The
// contribution of 0.25 must come back unchanged, which is checked on every call, refused curves
// included. A sample without data gives an empty vector, which callers use to recognise an empty
// curve.
template <class C>
std::vector<Vector3> Vertices(C& curve, float time)
{
    ComputedValue<typename C::Value> out;
    const float contribution = 0.25f;
    curve.ComputeValue(&out, time, &contribution);
    EXPECT_EQ(out.mContribution, 0.25f);
    std::vector<Vector3> result;
    if (const Z6VertexSampleDataBase* data = out.mValue.GetData())
        for (int i = 0; i < data->mNumVerts; ++i)
            result.emplace_back(data->GetVertex(i)[0], data->GetVertex(i)[1], data->GetVertex(i)[2]);
    return result;
}

// Exact, or within a few units in the last place where the expected value
// comes through the C library's trigonometry.
void ExpectVertices(const std::vector<Vector3>& got, const std::vector<Vector3>& want, bool exact = true)
{
    // Guards the indexing below. A failed ASSERT returns from this helper only, so the calling
    // test carries on with its next check.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        if (exact) {
            EXPECT_EQ(got[i].x, want[i].x) << i;
            EXPECT_EQ(got[i].y, want[i].y) << i;
            EXPECT_EQ(got[i].z, want[i].z) << i;
        } else {
            EXPECT_FLOAT_EQ(got[i].x, want[i].x) << i;
            EXPECT_FLOAT_EQ(got[i].y, want[i].y) << i;
            EXPECT_FLOAT_EQ(got[i].z, want[i].z) << i;
        }
    }
}

} // namespace

// Calls DecodeVertexKeys on a bare bit buffer. The fields give vertices 0 and 1 at (2, -2, -2/3),
// vertex 2 at (0, 0, 4/3) after adding (-2, 2, 2), and vertex 3 at (2, -2, 4/3) after adding (2,
// -2, 0).
TEST_F(VertexKeysTest, FirstKeyRepeatsAndDeltasFromTheRunningValue)
{
    // Vertex 0 reads (3, 0, 1), vertex 1 repeats it, vertex 2 adds (0, 3, 3),
    // all with 2-bit fields and scale 2; a second run with a quantised scale
    // (field 1 of 2 bits in [1, 4]: 2.0) and 1-bit fields moves vertex 3.
    VertexKeyHeader h = SmallVertexKeyHeader();
    h.scaleBits = 2;
    h.min = 1.0f;
    h.max = 4.0f;
    BitWriter w;
    WriteKeyHeader(w, h);
    const uint32_t two[3] = {2, 2, 2};
    WriteRun(w, h, 2.0f, two, 3);
    w.Write(0, 1), w.Write(3, 2), w.Write(0, 2), w.Write(1, 2);
    w.Write(1, 1);
    w.Write(0, 1), w.Write(0, 2), w.Write(3, 2), w.Write(3, 2);
    const uint32_t one[3] = {1, 1, 0};
    WriteQuantizedRun(w, h, 1, one, 1);
    // The z width of this run is 0, so only the repeat flag and two 1-bit fields are written; a
    // third field would shift the bit count checked below.
    w.Write(0, 1), w.Write(1, 1), w.Write(0, 1);
    const uint32_t bitsUsed = w.GetBitCount();

    Bytes bytes = w.GetBytes();
    BitBuffer bits;
    bits.SetBuffer(bytes.data(), uint32_t(bytes.size()));
    // Rows of four floats match the 16-byte stride passed to the decoder. They start at zero so
    // that a write into the fourth float would show.
    float out[4][4] = {};
    ASSERT_TRUE(DecodeVertexKeys(&out[0][0], 4, 16, bits));
    EXPECT_EQ(bits.GetPosition(), bitsUsed);

    const float x0 = Delta(3, 2, 2.0f), y0 = Delta(0, 2, 2.0f), z0 = Delta(1, 2, 2.0f);
    const float x2 = x0 + Delta(0, 2, 2.0f), y2 = y0 + Delta(3, 2, 2.0f), z2 = z0 + Delta(3, 2, 2.0f);
    const float expected[4][3] = {{x0, y0, z0}, {x0, y0, z0}, {x2, y2, z2}, {x2 + 2.0f, y2 - 2.0f, z2}};
    for (int i = 0; i < 4; ++i) {
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(out[i][a], expected[i][a]) << i << "/" << a;
        EXPECT_EQ(out[i][3], 0.0f) << "the stride's gap stays untouched";
    }
}

// Checks that a later key spends bits only on vertices that differed from their predecessor in the
// key before, with zero standing before the first vertex.
TEST_F(VertexKeysTest, LaterPositionKeysShareOneDeltaBetweenCoincidingVertices)
{
    // Key 0: vertex 0 at the origin (repeat), vertices 1 and 2 equal, vertex 3 apart.
    VertexKeyHeader h = SmallVertexKeyHeader();
    const uint32_t widths[3] = {4, 4, 4};
    BitWriter w;
    WriteKeyHeader(w, h);
    WriteRun(w, h, 1.0f, widths, 4);
    w.Write(1, 1);
    w.Write(0, 1), w.Write(15, 4), w.Write(15, 4), w.Write(0, 4);
    w.Write(1, 1);
    w.Write(0, 1), w.Write(0, 4), w.Write(0, 4), w.Write(15, 4);
    const uint32_t key1Start = w.GetBitCount();
    // Key 1: vertex 0 (at the origin before) and vertex 2 (equal to vertex 1
    // before) read nothing.
    WriteKeyHeader(w, h);
    // The run still counts all four vertices, although only two of them have fields behind it.
    WriteRun(w, h, 0.5f, widths, 4);
    w.Write(5, 4), w.Write(6, 4), w.Write(7, 4);  // vertex 1
    w.Write(8, 4), w.Write(9, 4), w.Write(10, 4); // vertex 3
    const uint32_t key1Bits = w.GetBitCount() - key1Start;
    // The sum is 151 bits. Its last term is two vertices of three 4-bit fields, so a later key
    // carries no repeat flags, and vertices 0 and 2 cost nothing.
    EXPECT_EQ(key1Bits, 17u + 64u + 1u + 32u + 3u * 3u + 4u + 2u * 12u);

    // Field 15 of 4 bits is the top of the range, so d is 1 and v1 is (1, 1, -1). Adding (-1, -1,
    // 1) puts v3 at (0, 0, 0). It still reads its own delta in key 1, because it differs from
    // vertex 2 before it.
    const float d = Delta(15, 4, 1.0f);
    const Vector3 v1(d, d, Delta(0, 4, 1.0f));
    const Vector3 v3 = v1 + Vector3(Delta(0, 4, 1.0f), Delta(0, 4, 1.0f), d);
    const Vector3 n1 = v1 + Vector3(Delta(5, 4, 0.5f), Delta(6, 4, 0.5f), Delta(7, 4, 0.5f));
    const Vector3 n3 = v3 + Vector3(Delta(8, 4, 0.5f), Delta(9, 4, 0.5f), Delta(10, 4, 0.5f));

    Loaded<CompressedVertexPositionKeys> loaded(VertexKeyValueBytes(w.GetBytes(), 2, 4, WholeSecondTimes(2)));
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed) << mCapture.Text();
    // Loading alone leaves the position behind the last key's bits. The sample at 0 s must
    // nevertheless give key 0, and the one at 5 s, past the last time of 1 s, holds key 1.
    EXPECT_EQ(loaded.mCurve.GetBitPosition(), w.GetBitCount());
    ExpectVertices(Vertices(loaded.mCurve, 0.0f), {Vector3(0, 0, 0), v1, v1, v3});
    ExpectVertices(Vertices(loaded.mCurve, 5.0f), {Vector3(0, 0, 0), n1, n1, n3});
}

// A repeat flag on the first vertex repeats the zero the running value starts from. With all five
// flags set no field follows, so the 7-bit widths and the scale of 3 have no effect.
TEST_F(VertexKeysTest, EveryVertexRepeatedIsTheOrigin)
{
    VertexKeyHeader h = SmallVertexKeyHeader();
    const uint32_t widths[3] = {7, 7, 7};
    BitWriter w;
    WriteKeyHeader(w, h);
    WriteRun(w, h, 3.0f, widths, 5);
    for (int i = 0; i < 5; ++i)
        w.Write(1, 1);
    Loaded<CompressedVertexPositionKeys> loaded(VertexKeyValueBytes(w.GetBytes(), 1, 5, WholeSecondTimes(1)));
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed) << mCapture.Text();
    for (float t : {-1.0f, 0.0f, 3.0f})
        ExpectVertices(Vertices(loaded.mCurve, t), std::vector<Vector3>(5, Vector3(0, 0, 0)));
}

// Key 0 holds (0, 0, 1) and a normal tilted by 1 radian towards x, about (0.841, 0, 0.540). Key 1
// moves x by +1 and -1 and normalises again, giving about (0.707, 0, 0.707) and (-0.282, 0,
// 0.960).
TEST_F(VertexKeysTest, NormalKeys)
{
    Loaded<CompressedVertexNormalKeys> loaded(VertexKeyValueBytes(TwoNormalKeyBits(), 2, 2, WholeSecondTimes(2)));
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed) << mCapture.Text();
    const Vector3 bent(std::cos(0.0f) * std::sin(1.0f), std::sin(0.0f) * std::sin(1.0f), std::cos(1.0f));
    ExpectVertices(Vertices(loaded.mCurve, 0.0f), {Vector3(0, 0, 1), bent}, false);
    const float root = std::sqrt(2.0f);
    const Vector3 back(bent.x - 1.0f, bent.y, bent.z);
    const float length = std::sqrt(back.x * back.x + back.y * back.y + back.z * back.z);
    ExpectVertices(
        Vertices(loaded.mCurve, 1.0f),
        {Vector3(1.0f / root, 0.0f, 1.0f / root), Vector3(back.x / length, back.y / length, back.z / length)}, false);
}

// Times outside the keys must give the first or last key exactly, times between them a linear
// blend, and a jump in time must leave no trace in the result.
TEST_F(VertexKeysTest, SamplingBeforeBetweenAfterAndBackwards)
{
    std::vector<std::vector<Vector3>> keys;
    for (int k = 0; k < 5; ++k)
        keys.push_back({Vector3(float(k), 1.0f, -2.0f), Vector3(0.5f, float(k) * 0.25f, 3.0f), Vector3(1, 1, 1)});
    const Bytes stored = VertexKeyValueBytes(EncodePositionKeys(keys), 5, 3, WholeSecondTimes(5));
    Loaded<CompressedVertexPositionKeys> loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed) << mCapture.Text();

    const std::vector<Vector3> first = Vertices(loaded.mCurve, 0.0f);
    ExpectVertices(Vertices(loaded.mCurve, -3.0f), first);
    const std::vector<Vector3> last = Vertices(loaded.mCurve, 4.0f);
    ExpectVertices(Vertices(loaded.mCurve, 100.0f), last);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_NEAR(last[0].x, 4.0f, 1e-3f);

    // Between keys 2 and 3, the blend of the two decoded keys.
    const std::vector<Vector3> k2 = Vertices(loaded.mCurve, 2.0f);
    const std::vector<Vector3> k3 = Vertices(loaded.mCurve, 3.0f);
    float t0 = 0.0f, t1 = 0.0f;
    Bytes times = WholeSecondTimes(5);
    KeyTimeStream stream;
    stream.SetBuffer(times.data(), uint32_t(times.size()));
    // Takes t0 and t1 as the stream decodes them instead of assuming 2 s and 3 s, so u, about 0.3,
    // is formed from the same times the curve uses.
    ASSERT_EQ(stream.FindKey(2.3f, 5, t0, t1), 2);
    const float u = (2.3f - t0) / (t1 - t0);
    std::vector<Vector3> blended;
    for (int i = 0; i < 3; ++i)
        blended.emplace_back(k2[i].x + u * (k3[i].x - k2[i].x), k2[i].y + u * (k3[i].y - k2[i].y),
                             k2[i].z + u * (k3[i].z - k2[i].z));
    // This comparison is exact, so the blend above has to round as the curve does; writing it as a
    // * (1 - u) + b * u could differ in the last bit.
    ExpectVertices(Vertices(loaded.mCurve, 2.3f), blended);

    // Backwards, each time as a freshly loaded curve gives it.
    for (float t : {3.5f, 1.2f, 0.4f, 2.9f}) {
        // The loaded curve carries its decoding state from one time to the next, while the fresh
        // one has none. The last step, from 0.4 to 2.9, goes forward again after the rewinds.
        Loaded<CompressedVertexPositionKeys> fresh(stored);
        ExpectVertices(Vertices(loaded.mCurve, t), Vertices(fresh.mCurve, t));
    }
}

TEST_F(VertexKeysTest, NoKeysGiveAnEmptySampleAndWritingStoresAnEmptyCurve)
{
    Loaded<CompressedVertexPositionKeys> loaded(VertexKeyValueBytes({}, 0, 7, {}));
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed) << mCapture.Text();
    ComputedValue<PositionSample> out;
    // Asks the output for its sample data before sampling; whatever that leaves there,
    // ComputeValue must end with an output that has no data.
    out.mValue.GetSampleData();
    const float contribution = 1.0f;
    loaded.mCurve.ComputeValue(&out, 0.5f, &contribution);
    EXPECT_FALSE(out.mValue.HasData());

    MetaStreamMemory written;
    AnimationValueSerializeContext context;
    context.mpStream = &written;
    EXPECT_EQ(loaded.mCurve.Serialize(&context, 0), eMetaOp_Succeed);
    // No bytes, no keys, its vertex count, no times.
    EXPECT_EQ(written.GetBytes(), (std::vector<uint8_t>{0, 0, 0, 0, 7, 0, 0}));
}

// The run announces 15 vertices but the curve has 2. The curve's count decides the size of the
// sample, and the surplus is no reason to refuse the load.
TEST_F(VertexKeysTest, RunsLongerThanTheVerticesStopAtTheLast)
{
    VertexKeyHeader h = SmallVertexKeyHeader();
    const uint32_t widths[3] = {0, 0, 0};
    BitWriter w;
    WriteKeyHeader(w, h);
    WriteRun(w, h, 1.0f, widths, 15);
    for (int i = 0; i < 15; ++i)
        w.Write(1, 1);
    Loaded<CompressedVertexPositionKeys> loaded(VertexKeyValueBytes(w.GetBytes(), 1, 2, WholeSecondTimes(1)));
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed) << mCapture.Text();
    EXPECT_EQ(Vertices(loaded.mCurve, 0.0f).size(), 2u);
}

TEST_F(VertexKeysTest, BadStreamsAreRefused)
{
    std::vector<std::vector<Vector3>> keys(3, {Vector3(1, 2, 3), Vector3(4, 5, 6)});
    const Bytes good = EncodePositionKeys(keys);
    const Bytes times = WholeSecondTimes(3);

    struct Case {
        const char* name;
        Bytes stored;
        int32_t arena;
        bool withArena;
        // Null where the console text is not compared; otherwise it must be the whole text,
        // newline included.
        const char* line;
    };
    Bytes shortKeys(good.begin(), good.begin() + long(good.size() / 2));
    // A run whose x width field says 64 bits.
    VertexKeyHeader h = SmallVertexKeyHeader();
    // A 7-bit width field holds values up to 127, so the width of 64 can be stored at all.
    h.widthBits[0] = 7;
    BitWriter wide;
    WriteKeyHeader(wide, h);
    const uint32_t widths[3] = {64, 1, 1};
    WriteRun(wide, h, 1.0f, widths, 2);
    // These 256 bits exceed the 134 that two vertices could take (a flag and 66 field bits each),
    // so the refusal must come from the width, not from the stream running out. All bits are ones,
    // so the repeat flags are set as well, and the width has to be refused even though no field
    // would be read.
    for (int i = 0; i < 8; ++i)
        wide.Write(0xFFFFFFFF, 32);
    Bytes stored = VertexKeyValueBytes(good, 3, 2, times);
    // The good keys hold three keys of two vertices, which the counts of 900 vertices and 40 keys
    // overrun. The case of 40000 keys by 2000 vertices, 80 million in all, has its own message
    // instead of the decoding one.
    const Case cases[] = {
        {"keys cut short", VertexKeyValueBytes(shortKeys, 3, 2, times), -1, true,
         "CompressedVertexPositionKeys: its keys do not decode within their streams\n"},
        {"more vertices than the keys hold", VertexKeyValueBytes(good, 3, 900, times), -1, true,
         "CompressedVertexPositionKeys: its keys do not decode within their streams\n"},
        {"width above 32", VertexKeyValueBytes(wide.GetBytes(), 1, 2, WholeSecondTimes(1)), -1, true,
         "CompressedVertexPositionKeys: its keys do not decode within their streams\n"},
        {"more keys than times", VertexKeyValueBytes(good, 40, 2, times), -1, true,
         "CompressedVertexPositionKeys: its keys do not decode within their streams\n"},
        {"no arena", stored, 0, false,
         "CompressedVertexPositionKeys: vertex keys need the animation's key-data arena, which this animation "
         "format does not have\n"},
        {"arena too small", stored, 8, true, nullptr},
        {"keys x vertices too many", VertexKeyValueBytes(good, 40000, 2000, times), -1, true,
         "CompressedVertexPositionKeys: 40000 keys of 2000 vertices are more than a curve may hold\n"},
        {"stream truncated", Bytes(stored.begin(), stored.begin() + 5), -1, true, nullptr},
    };
    for (const Case& c : cases) {
        // Has to come before the load, which prints its line while loaded is constructed; text
        // left from the previous case would break the exact comparison.
        mCapture.Clear();
        Loaded<CompressedVertexPositionKeys> loaded(c.stored, c.arena, c.withArena);
        EXPECT_NE(loaded.mResult, eMetaOp_Succeed) << c.name;
        if (c.line) {
            EXPECT_EQ(mCapture.Text(), c.line) << c.name;
        }
        EXPECT_TRUE(loaded.mReader.GuardIntact()) << c.name;
        // A refused curve samples as empty.
        EXPECT_TRUE(Vertices(loaded.mCurve, 1.0f).empty()) << c.name;
    }
}

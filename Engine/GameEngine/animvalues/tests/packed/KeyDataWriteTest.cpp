// Values whose keys live in the animation's key-data arena, written again:
// each writes the bytes it was read from, and counts the arena its read will
// take, so that a re-saved animation declares enough key data to load.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/KeyStreamReading.h"
#include "../support/PackedKeyEncoder.h"
#include "../support/VertexKeyEncoder.h"
#include "animvalues/compressed/CompressedKeys.h"
#include "animvalues/packed/CompressedPhonemeKeys.h"
#include "animvalues/packed/CompressedQuaternionKeys2.h"
#include "animvalues/packed/CompressedTransformKeys.h"
#include "animvalues/packed/CompressedVector3Keys2.h"
#include "animvalues/packed/CompressedVertexNormalKeys.h"
#include "animvalues/packed/CompressedVertexPositionKeys.h"
#include "Install/EngineInstall.h"
#include "support/ConsoleCapture.h"

using namespace animvalues_test;

namespace {

class KeyDataWriteTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
    // Collects console output for the whole test, both to explain a failed read and to check at
    // the end that nothing was printed.
    velmora_test::ConsoleCapture mCapture;
};

// Results of one read and write round trip. Both results start as failures, so a step that did not
// run cannot pass for a success.
struct Written {
    MetaOpResult readResult = eMetaOp_Fail;
    int32_t arenaRead = 0;
    MetaOpResult writeResult = eMetaOp_Fail;
    int32_t arenaCounted = 0;
    Bytes bytes;
};

// Loads the value from its stored bytes, then writes it to a fresh stream.
template <class C>
Written ReadThenWrite(const Bytes& stored)
{
    Written out;
    Loaded<C> loaded(stored);
    out.readResult = loaded.mResult;
    // The arena use is taken from the reader after loading; it is the figure the writer's own
    // count has to match.
    out.arenaRead = loaded.mReader.ArenaUsed();
    MetaStreamMemory stream;
    // A fresh context gives the write its own arena count, independent of the one kept while
    // reading.
    AnimationValueSerializeContext context;
    context.mpStream = &stream;
    // The write runs even after a failed read, so callers check readResult before they trust the
    // other fields.
    out.writeResult = loaded.mCurve.Serialize(&context, 0);
    out.arenaCounted = context.mArenaUsed;
    out.bytes = stream.GetBytes();
    return out;
}

// Key times 0, 0.25, 0.5 and so on, encoded as one block that covers all the keys. The count has
// to equal the number of values encoded beside it.
Bytes Times(int keys)
{
    std::vector<float> times;
    for (int i = 0; i < keys; ++i)
        times.push_back(float(i) * 0.25f);
    return EncodeTimes(times, {{keys, false, 12, 1.5f}});
}

// Fields of 12 bits for every number of the key.
std::vector<ValueBlock> Blocks(int keys)
{
    // A single block spans every key, so the count passed here must match the size of the value
    // list.
    return {{keys, false, {}, 4.0f, 1}};
}

// Builds the stored form by hand: a 16-bit key count, three pairs of floats (0, 0), (1.5, 1) and
// (3, 2), and one closing byte, 2 + 24 + 1 = 27 bytes.
Bytes FloatKeyList()
{
    Bytes bytes;
    Put<uint16_t>(bytes, 3);
    for (int i = 0; i < 3; ++i) {
        Put<float>(bytes, 1.5f * float(i));
        Put<float>(bytes, float(i));
    }
    bytes.push_back(0x15);
    return bytes;
}

// The comparison is between stored and rewritten bytes, not between floats, so rounding in the
// encoders does not matter: whatever they produced has to come back unchanged.
TEST_F(KeyDataWriteTest, EveryArenaValueWritesWhatItReadAndCountsTheArenaItTakes)
{
    std::vector<Vector3> vectors;
    std::vector<Quaternion> rotations;
    std::vector<Transform> transforms;
    // The transform reuses the rotation and vector just added, so it must be built last in each
    // pass.
    for (int i = 0; i < 12; ++i) {
        vectors.emplace_back(float(i) * 0.3f, 1.0f - float(i) * 0.1f, 2.0f);
        rotations.push_back(Quaternion(Vector3(0.0f, 1.0f, 0.0f), float(i) * 0.2f));
        transforms.push_back(Transform(rotations.back(), vectors.back()));
    }
    // More than 254 bytes of value bits: the stream's count takes its long form.
    std::vector<Vector3> many;
    // 200 keys of three 12-bit fields take 7200 bits, or 900 bytes. The 12-key curve needs only 54
    // bytes for its fields.
    for (int i = 0; i < 200; ++i)
        many.emplace_back(float(i % 7) * 0.5f, float(i % 5) * -0.25f, float(i % 3));
    const std::vector<EncodedPhoneme> phonemes = {{0, 0.1f, 0.2f, 0.3f, 1.0f}, {5, 0.2f, 0.0f, 0.1f, 0.5f}};
    std::vector<std::vector<Vector3>> vertexKeys;
    // Three keys of two vertices each; the 3 and 2 passed to VertexKeyValueBytes, and the three
    // key times, must agree with this.
    for (int k = 0; k < 3; ++k)
        vertexKeys.push_back({Vector3(float(k), 1.0f, -2.0f), Vector3(0.5f, float(k) * 0.25f, 3.0f)});
    const Bytes vertexBytes = VertexKeyValueBytes(EncodePositionKeys(vertexKeys), 3, 2, Times(3));

    // Every entry binds ReadThenWrite for its own value class behind one function type, so a
    // single loop can run classes that differ. A new arena value is covered by adding a row.
    struct Case {
        const char* name;
        Bytes stored;
        std::function<Written(const Bytes&)> run;
    } const cases[] = {
        {"Vector3 curve", PackedValueBytes(EncodeValues(vectors, Blocks(12)), Times(12)),
         ReadThenWrite<CompressedVector3Keys2>},
        {"Vector3 curve, long value stream", PackedValueBytes(EncodeValues(many, Blocks(200)), Times(200)),
         ReadThenWrite<CompressedVector3Keys2>},
        {"rotation curve", PackedValueBytes(EncodeValues(rotations, Blocks(12)), Times(12)),
         ReadThenWrite<CompressedQuaternionKeys2>},
        {"transform curve", PackedValueBytes(EncodeValues(transforms, Blocks(12)), Times(12)),
         ReadThenWrite<CompressedTransformKeys>},
        {"phoneme keys", PackedValueBytes(EncodePhonemes(phonemes, {{2, {8, 8, 8, 8}, 0.5f}}), Times(2)),
         ReadThenWrite<CompressedPhonemeKeys>},
        {"vertex positions", vertexBytes, ReadThenWrite<CompressedVertexPositionKeys>},
        {"vertex normals", VertexKeyValueBytes(TwoNormalKeyBits(), 2, 2, Times(2)),
         ReadThenWrite<CompressedVertexNormalKeys>},
        {"compressed floats", FloatKeyList(), ReadThenWrite<CompressedKeys<float>>},
        {"compressed texts (values off the arena)", TwoTextKeyStream("first", "second"),
         ReadThenWrite<CompressedKeys<String>>},
        {"no keys", PackedValueBytes({}, {}), ReadThenWrite<CompressedVector3Keys2>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Written w = c.run(c.stored);
        // A failed read ends the whole test here, since the written bytes and counts would mean
        // nothing; the captured console text says why it failed.
        ASSERT_EQ(w.readResult, eMetaOp_Succeed) << mCapture.Text();
        EXPECT_EQ(w.writeResult, eMetaOp_Succeed);
        EXPECT_EQ(w.bytes, c.stored);
        // Too small a count would make a re-saved animation declare less key data than its load
        // takes. Texts keep their values off the arena, yet their two counts must agree as well.
        EXPECT_EQ(w.arenaCounted, w.arenaRead);
    }
    // Checked once after the loop, so a message printed by any case, even one that succeeded,
    // fails the test.
    EXPECT_EQ(mCapture.Text(), "");
}

} // namespace

// Reads compressed and raw vertex and index blocks from arbitrary bytes
// through the buffers' readers, on a recording device. Input: a kind byte
// (texture coordinates, weights, normals, positions, indices, raw vertices),
// then the block as a mesh file holds it: the buffer's stored header, then
// its data.
//
// With VELMORA_FUZZ_SEEDS set to a folder the target writes its seeds there
// (made by the test encoders) and exits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "meta/MetaStreamMemory.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/buffers/Z6IndexBuffer.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/device/RenderDevice.h"
#include "render/tests/buffers/support/VertexStreamEncoder.h"

using namespace render_test;

namespace {

// The first input byte modulo eKindCount picks the kind, so 7 reads as eWeights. Saved inputs
// depend on this order: moving or inserting an entry sends them to another reader.
enum Kind : uint8_t { eTexCoords, eWeights, eNormals, ePositions, eIndices, eRaw, eKindCount };

// Builds an input up to its data: the kind byte that LLVMFuzzerTestOneInput takes off, then the
// stored buffer header with one component.
std::vector<uint8_t> VertexHeader(uint8_t kind, int32_t count, int32_t size, uint32_t flags, Z6VertexComponent first)
{
    std::vector<uint8_t> bytes = {kind};
    const std::vector<uint8_t> header = VertexBufferHeader(count, size, flags, {{0, first}});
    bytes.insert(bytes.end(), header.begin(), header.end());
    return bytes;
}

// `head` is taken by value so the data can be appended to it in place. The folder must already
// exist: the file stream does not create it, and a failed open goes unreported.
void Save(const std::string& folder, const char* name, std::vector<uint8_t> head, const std::vector<uint8_t>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    std::ofstream file(folder + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
}

// Writes one input for each kind. The counts in a header have to agree with the block behind it,
// so change both together.
void WriteSeeds(const std::string& folder)
{
    const Z6VertexComponent two{0, 2, eVTypeFloat};
    const Z6VertexComponent three{0, 3, eVTypeFloat};
    DeltaStreamHeader header;
    header.mFirst[0] = 0.5f;
    // The two runs hold three deltas and one delta; with the first value in the header they
    // account for the five vertices the headers below declare.
    DeltaRun run{true, 40, 0.0f, 4, 6, {{0, 3, 9}, {1, 15, 1}, {0, 0, 63}}};
    DeltaRun raw{false, 0, 0.125f, 2, 2, {{1, 1, 2}}};
    Save(folder, "texcoords", VertexHeader(eTexCoords, 5, 8, 1, two),
         DeltaBlock(header, DeltaBits(DeltaKind::eTexCoords, header, {run, raw})));
    Save(folder, "weights", VertexHeader(eWeights, 5, 12, 1, three),
         DeltaBlock(header, DeltaBits(DeltaKind::eWeights, header, {run, raw})));
    Save(folder, "normals", VertexHeader(eNormals, 5, 12, 1, three),
         DeltaBlock(header, DeltaBits(DeltaKind::eNormals, header, {run, raw})));
    PositionHeader positions;
    PositionRun prun{false, 0, 3.0f, {2, 3, 4}, {{false, {1, 2, 3}}, {true, {}}, {false, {3, 7, 15}}}};
    ByteWriter block;
    block.PutBlock(PositionBits(positions, {prun}));
    Save(folder, "positions", VertexHeader(ePositions, 3, 12, 1, three), block.mBytes);
    std::vector<uint8_t> indexHeader = {eIndices};
    // The count of 6 matches the six indices put in the block.
    const std::vector<uint8_t> stored = IndexBufferHeader(Z6IndexBuffer::kFormat16, 6, Z6IndexBuffer::kFlagCompressed);
    indexHeader.insert(indexHeader.end(), stored.begin(), stored.end());
    Save(folder, "indices", indexHeader, IndexBlock({0, 1, 2, 2, 1, 3}));
    ByteWriter rawData;
    // Eight bytes make two vertices of stride 4, of which the component covers three bytes each.
    // The values run from -100 to 110 and so stay within int8_t.
    for (int i = 0; i < 8; ++i)
        rawData.Put<int8_t>(int8_t(i * 30 - 100));
    Save(folder, "raw-bytes", VertexHeader(eRaw, 2, 4, 0, {0, 3, eVTypeS8}), rawData.mBytes);
}

} // namespace

// libFuzzer calls this once before the first input, so the device and the encodings set here hold
// for the whole run. When seeds are asked for, the process exits before any device is made.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("VELMORA_FUZZ_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    // Static, because RenderDevice goes on using the lent device after this function returns.
    static GfxRef<RecordingDevice> device = RecordingDevice::Create();
    device->GetTrace().SetEnabled(false);
    RenderDevice::LendDevice(device.Get());
    const int encodings[RenderDevice::kVertexComponentEncodings] = {0, 1, 1, 3, 1, 1, 1};
    for (int component = 0; component < RenderDevice::kVertexComponentEncodings; ++component)
        RenderDevice::SetVertexComponentEncoding(component, encodings[component]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no kind byte, and size - 1 would wrap around.
    if (size < 1)
        return 0;
    const uint8_t kind = data[0] % eKindCount;
    MetaStreamMemory stream(data + 1, size - 1);
    if (kind == eIndices) {
        // Members come before data, the order in which the block stores them. A header that fails
        // to read ends the input here.
        Z6IndexBuffer buffer;
        if (buffer.SerializeMembers(stream))
            buffer.SerializeIndexData(stream);
        return 0;
    }
    Z6VertexBuffer buffer;
    if (!buffer.SerializeMembers(stream))
        return 0;
    std::vector<Vector3> positions;
    std::vector<Vector2> angles = {{0.5f, 1.0f}, {2.0f, -1.0f}};
    // The readers' results are ignored, since refusing malformed data is a normal outcome; only a
    // crash or a sanitizer report counts. Indices returned earlier, so the default case is eRaw
    // alone.
    switch (kind) {
    case eTexCoords: buffer.SerializeTexCoordData(stream, 0, nullptr); break;
    case eWeights: buffer.SerializeWeightData(stream); break;
    case eNormals: buffer.SerializeNormalData(stream, nullptr, angles, nullptr); break;
    case ePositions: buffer.SerializePositionData(stream, nullptr, positions); break;
    default: buffer.SerializeData(stream); break;
    }
    return 0;
}

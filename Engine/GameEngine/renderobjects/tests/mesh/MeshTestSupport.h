/*
 * Gives mesh tests an engine to run in and ways to turn a mesh into bytes and back. SetUp
 * registers the types, makes the object cache and lends a recording device to the render device;
 * TearDown undoes this in the order the ownership asks for. Meshes start from a text description,
 * are written through the meta system either as a whole file or as the payload alone, and are read
 * back by the matching reader. Failures come back as empty bytes or a null mesh, which the calling
 * test has to check.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Authoring/MeshText.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "Install/EngineInstall.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "resource/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"

namespace mesh_test {

// The descriptions the mesh tool writes the fuzz seeds and fixtures from.
inline std::string SeedText(const char* name)
{
    // A file that cannot be opened gives an empty string and no failure here; the test notices
    // only when it uses the text.
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/Engine/GameEngine/renderobjects/fuzz/seeds/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Meshes on a recording device, with their types, a cache for their property
// sets and the console captured.
class MeshTest : public ::testing::Test {
protected:
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eRenderObjects>();
        mpCache = new ObjCacheMgr;
        mDevice = RecordingDevice::Create(16, 16);
        mDevice->GetTrace().SetEnabled(false);
        // The loan passes a plain pointer, while mDevice holds the reference. That is why TearDown
        // ends the loan before it resets mDevice.
        mTestDevice.Lend(mDevice.Get());
    }
    void TearDown() override
    {
        // The cache is emptied while the device is still lent, so cached objects are let go before
        // the device is.
        mpCache->FlushCache();
        delete mpCache;
        mTestDevice.Lend(nullptr);
        mDevice.Reset();
    }

    std::unique_ptr<D3DMesh> FromText(const std::string& text, const char* name = "mesh.d3dmesh")
    {
        // A failed build marks the test as failed but still returns the mesh, so the result is not
        // null yet may be incomplete.
        auto mesh = std::make_unique<D3DMesh>();
        std::string error;
        EXPECT_TRUE(BuildMeshFromText(text, name, *mesh, error)) << error;
        return mesh;
    }

    // The whole file the engine's writer makes of the mesh; empty on failure.
    static std::vector<uint8_t> FileOf(D3DMesh& mesh)
    {
        MetaStreamMemory out;
        // Both the operation's result and the stream's own failure flag are checked, as either may
        // report the error.
        if (D3DMesh::MetaOperation_Serialize(&mesh, GetMetaClassDescription<D3DMesh>(), nullptr, &out) ==
                eMetaOp_Fail ||
            out.HasFailed())
            return {};
        return out.GetPlainFileBytes();
    }
    // Only the serialized members, without what a whole file has around them. Bytes from here
    // belong in ReadPayload, those from FileOf in ReadFile.
    static std::vector<uint8_t> PayloadOf(D3DMesh& mesh)
    {
        MetaStreamMemory out;
        if (D3DMesh::MetaOperation_Serialize(&mesh, GetMetaClassDescription<D3DMesh>(), nullptr, &out) ==
                eMetaOp_Fail ||
            out.HasFailed())
            return {};
        return out.GetBytes();
    }

    // Reads a whole file; null when the read fails.
    static std::unique_ptr<D3DMesh> ReadFile(const std::vector<uint8_t>& bytes, const char* name = "mesh.d3dmesh")
    {
        // SetBuffer is given a writable pointer, so the caller's const bytes are copied. The copy
        // is declared before the file and the stream and therefore outlives both.
        std::vector<uint8_t> copy = bytes;
        FileInterface_MemBuffer file;
        file.SetBuffer(copy.data(), int(copy.size()), 0, false);
        file.SetName(name);
        MetaStream stream;
        if (!stream.Open(&file, MetaStream::eMetaStream_Read))
            return nullptr;
        auto mesh = std::make_unique<D3DMesh>();
        // The outcome is taken before Close, so it describes the read itself.
        const bool read = D3DMesh::MetaOperation_Serialize(mesh.get(), GetMetaClassDescription<D3DMesh>(), nullptr,
                                                           &stream) != eMetaOp_Fail &&
                          !stream.HasFailed();
        stream.Close();
        return read ? std::move(mesh) : nullptr;
    }
    // Reads a payload alone; null when the read fails.
    static std::unique_ptr<D3DMesh> ReadPayload(const std::vector<uint8_t>& bytes)
    {
        auto mesh = std::make_unique<D3DMesh>();
        MetaStreamMemory in(bytes.data(), bytes.size());
        if (D3DMesh::MetaOperation_Serialize(mesh.get(), GetMetaClassDescription<D3DMesh>(), nullptr, &in) ==
                eMetaOp_Fail ||
            in.HasFailed())
            return nullptr;
        return mesh;
    }

    EngineInstallWithTypes<EngineLibrary::ePropertySet> mEngine;
    velmora_test::ConsoleCapture mCapture;
    // Owned by the fixture, though a plain pointer: made in SetUp and deleted in TearDown.
    ObjCacheMgr* mpCache = nullptr;
    GfxRef<RecordingDevice> mDevice;
};

} // namespace mesh_test

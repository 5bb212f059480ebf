#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filesys/FileSysBase.h"
#include "meta/GetMetaClassDescription.h"
#include "render/textures/Z6Texture.h"
#include "scene/tests/AgentTestSupport.h"
#include "script/ScriptManager.h"
#include "services/saves/SaveFile.h"
#include "services/saves/SaveGame.h"

namespace services_test {

// Scenes and agents as the scene tests build them, with the save system
// installed over the recorders (scenes get their agents' runtime sets from
// it), the mounted folder serving as the user-data folder too, and a current
// script name. Each test leaves no pending restore, load or
// restored agent record behind.
class SaveGameTest : public scene_test::AgentTest {
protected:
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eServices>();
        scene_test::AgentTest::SetUp();
        mFileSys.SetLocation(FileSysBase::eUserLocation, mpDirectory);
        // The script a save names, as the game holds it: a restore checks
        // it is there before it ends anything.
        mDir.WriteFile("chapter.lua", "-- the chapter\n");
        ScriptManager::SetCurrentScriptName("chapter.lua");
    }
    void TearDown() override
    {
        SaveGame::RequestRestore(String());
        ScriptManager::RequestLoad(String(), false);
        ScriptManager::SetCurrentScriptName(String());
        SaveGame::GetRestoredRecord() = SaveGame();
        SaveGame::ClearAllRuntimeProperties();
        scene_test::AgentTest::TearDown();
    }

    // A runtime set of that name holding one int key.
    PropertySet& RuntimeSet(const char* name, const char* key = nullptr, int value = 0)
    {
        PropertySet* set = SaveGame::GetRuntimeProperties(name).GetObject();
        EXPECT_NE(set, nullptr);
        if (set && key)
            set->SetKeyValue<int>(Symbol(key), value, true);
        return *set;
    }

    std::string SavePath(const std::string& name) const { return mDir / name; }

    std::vector<uint8_t> FileBytes(const std::string& name) const
    {
        std::ifstream in(SavePath(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(SavePath(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // The save's contents as the engine's reader gives them; fails the test
    // when the file does not read whole.
    SaveFileContents ReadBack(const std::string& name)
    {
        SaveFileContents contents;
        std::string error;
        EXPECT_TRUE(save_file::Parse(FileBytes(name), String(name.c_str()), contents, error)) << error;
        return contents;
    }

    // The cached save image: a texture holding its header only (no device
    // draws here), enough for the second stream and its trailer.
    Z6Texture& CachedImage(uint32_t width = 256, uint32_t height = 192)
    {
        auto* texture = static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New());
        texture->mName = SaveGame::kImageName;
        texture->mWidth = width;
        texture->mHeight = height;
        texture->mbHasTextureData = true;
        texture->mTextureDataFormats.Clear(Z6Texture::eDataImage);
        Cache().AddObject<Z6Texture>(SaveGame::kImageName, texture);
        return *texture;
    }

    // A live scene whose records make agents when it initializes; the names
    // in `transient` are transient records.
    Scene& LiveScene(const char* name, const std::vector<const char*>& agents,
                     const std::vector<const char*>& transient = {})
    {
        Scene& scene = NewScene(name);
        for (const char* agent : agents)
            scene.AddAgentInfo(agent, Handle<PropertySet>(), Vector3(0.0f, 0.0f, 0.0f), Quaternion::Identity, false);
        for (const char* agent : transient)
            scene.AddAgentInfo(agent, Handle<PropertySet>(), Vector3(0.0f, 0.0f, 0.0f), Quaternion::Identity, true);
        scene.Initialize();
        return scene;
    }

    static Ptr<Agent> AgentNamed(const char* name) { return Agent::FindAgent(Symbol(name)); }

    static const SaveGame::AgentInfo* Find(const SaveGame& record, const char* name)
    {
        for (const SaveGame::AgentInfo& info : record.mAgentInfo)
            if (info.mAgentName == name)
                return &info;
        return nullptr;
    }

    EngineInstallWithTypes<EngineLibrary::eServices, EngineLibrary::eServices> mServices;
};

} // namespace services_test

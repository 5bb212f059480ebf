// Every type a file may name is registered: the walk from the registered
// descriptions meets no other, and the files the project's tools make load
// without describing anything new.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/CreateAnimationMixerInfo.h"
#include "containers/ContainerInterface.h"
#include "Install/EngineInstall.h"
#include "meta/MetaOperationId.h"
#include "meta/MetaStream.h"
#include "registration/tests/DescribedTypes.h"
#include "render/tests/textures/TextureTestSupport.h"
#include "resource/HandleObjectInfo.h"
#include "resource/tests/MountedCacheTest.h"
#include "script/ScriptManager.h"
#include "services/saves/SaveFile.h"
#include "services/saves/SaveGame.h"

namespace {

// Used for failure messages, so a null description or a null name still yields printable text.
std::string Name(MetaClassDescription* d)
{
    return d && d->mTypeName ? d->mTypeName : "(unnamed)";
}

// The types a description leads to: its members' types (base classes
// included), a container's element and key types and a handle's target.
void Reached(MetaClassDescription* d, std::vector<std::pair<std::string, MetaClassDescription*>>& out)
{
    // A member whose type lookup gives null is left out, while a null element, key or handle
    // target is passed on below for the caller to report.
    for (MetaMemberDescription* m = d->mFirstMember; m; m = m->mNext) {
        if (MetaClassDescription* type = m->GetMemberTypeDescription())
            out.emplace_back(Name(d) + "::" + (m->mName ? m->mName : ""), type);
    }
    // Element and key types are answered by a container object, not by its description, so one is
    // made just to be asked.
    if (d->mFlags & eMetaClass_Container) {
        // The interface may lie anywhere in the object, so its address is the object's plus the
        // base member's byte offset. A container without this base, or one whose New gives null,
        // adds nothing here.
        MetaMemberDescription* base = d->FindMember(String("Baseclass_ContainerInterface"));
        void* object = base ? d->New() : nullptr;
        if (object) {
            auto* container = reinterpret_cast<ContainerInterface*>(static_cast<char*>(object) + base->mOffset);
            out.emplace_back(Name(d) + " element", container->GetContainerDataClassDescription());
            // The key type is asked for only when the container says that it is keyed.
            if (container->IsKeyed())
                out.emplace_back(Name(d) + " key", container->GetContainerKeyClassDescription());
            // The list holds description pointers, so the temporary container can go as soon as it
            // has answered.
            d->Delete(object);
        }
    }
    if (d->mFlags & eMetaClass_Handle) {
        // Handle<T> and HandleLock<T>: T by its name.
        const std::string name = Name(d);
        // For "Handle<D3DMesh>", open is 6 and the size 15, so 15 - 6 - 2 = 7 characters are taken
        // from index 7: "D3DMesh". Taking the first '<' and the final '>' keeps a target that is
        // itself a template whole.
        const size_t open = name.find('<');
        if (open != std::string::npos && name.back() == '>') {
            const std::string target = name.substr(open + 1, name.size() - open - 2);
            out.emplace_back(name + " target", MetaClassDescription::FindByTypeName(String(target.c_str())));
        }
    }
}

TEST(RegisteredTypes, TheWalkFromEveryRegisteredTypeMeetsOnlyRegisteredOnes)
{
    RegisterEngineTypes<>();
    // Taken before the walk starts: a description that first appears while types are being looked
    // up is not in this set and is reported as unregistered.
    const std::set<MetaClassDescription*> registered = registration_test::Described();
    std::vector<std::string> unregistered;
    // One step from each registered type is enough. If all those steps end inside the set, no
    // longer path can leave it, so Reached needs no recursion.
    for (MetaClassDescription* d : std::vector<MetaClassDescription*>(registered.begin(), registered.end())) {
        std::vector<std::pair<std::string, MetaClassDescription*>> reached;
        Reached(d, reached);
        for (const auto& [where, type] : reached) {
            if (!type)
                unregistered.push_back(where + " -> (none)");
            else if (!registered.count(type))
                unregistered.push_back(where + " -> " + Name(type));
        }
    }
    // Failures are gathered and printed together, so one run shows the whole list with the path
    // that led to each type.
    std::string list;
    for (const std::string& line : unregistered)
        list += line + "\n";
    EXPECT_TRUE(unregistered.empty()) << unregistered.size() << " unregistered:\n" << list;
}

// Operation 7 of each handle type that animates makes a mixer of its own
// class, whichever library owns the resource type.
TEST(RegisteredTypes, EveryAnimatedHandleTypeMakesItsMixer)
{
    RegisterEngineTypes<>();
    // The mixers come from animation playback, through its seam.
    EngineInstall<EngineLibrary::eAnimation> playback;
    const char* const resources[] = {
        "ActorAgentMapper",
        "Animation",
        "AnimOrChore",
        "AudioData",
        "BlendMode",
        "SoundData",
        "Chore",
        "D3DMesh",
        "DialogResource",
        "Dlg",
        "Font",
        "InputMapper",
        "LanguageDatabase",
        "LanguageResource",
        "PhonemeTable",
        "PropertySet",
        "Rule",
        "Rules",
        "SaveGame",
        "Scene",
        "Skeleton",
        "StyleGuide",
        "StyleGuideRef",
        "Z6EffectBinary",
        "Z6Texture",
        "VoiceData",
        "WalkBoxes",
    };
    // The array takes its size from the list, so adding or dropping a name must be matched here
    // and in the final count.
    ASSERT_EQ(std::size(resources), 27u);
    std::set<MetaClassDescription*> mixerTypes;
    for (const char* resource : resources) {
        const std::string handleName = std::string("Handle<") + resource + ">";
        SCOPED_TRACE(handleName);
        MetaClassDescription* handle = MetaClassDescription::FindByTypeName(String(handleName.c_str()));
        ASSERT_NE(handle, nullptr);
        // Looked up on the handle's own description and called directly, without
        // PerformMetaOperation. The null check must therefore stop the test before the call.
        MetaOperation create = handle->GetOperation(eMetaOpCreateAnimationMixer);
        ASSERT_NE(create, nullptr);
        CreateAnimationMixerInfo info;
        // No object is passed: the operation works from the handle's description and returns the
        // new mixer through info.
        ASSERT_EQ(create(nullptr, handle, nullptr, &info), eMetaOp_Succeed);
        // Owned from here on, so the mixer is freed even if a later assertion leaves the test
        // early.
        std::unique_ptr<AnimationValueInterfaceBase> mixer(info.mpResult);
        ASSERT_NE(mixer, nullptr);
        // The mixer must agree in two ways: the values it mixes have this handle's type, and its
        // own class is the mixer instantiated for that handle.
        EXPECT_EQ(mixer->GetValueType(), handle);
        MetaClassDescription* mixerType = mixer->GetMetaClassDescription();
        EXPECT_EQ(std::string(mixerType->mTypeName), "AnimationMixer<" + handleName + ">");
        mixerTypes.insert(mixerType);
    }
    // The set drops repeats, so 27 entries mean that no two handle types share a mixer class.
    EXPECT_EQ(mixerTypes.size(), 27u);
}

// Fills the mounted folder with sample files and remembers their names, so that the test can open
// and load them one by one.
class RegisteredFiles : public MountedCacheTest<kEngineTopLibrary> {
protected:
    // The first file of each wanted extension in a built game's folder.
    void CopyOneOfEach(const std::string& folder, const std::vector<std::string>& extensions)
    {
        for (const std::string& extension : extensions) {
            bool found = false;
            // Directory iteration has no specified order, so which file comes first may differ
            // between machines.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
                if (entry.is_regular_file() && entry.path().extension() == "." + extension) {
                    // Subfolders are flattened: the file lands directly in the temporary folder
                    // under its bare name, the name it is later loaded by. copy_file without
                    // options raises an error if that name is already there.
                    std::filesystem::copy_file(entry.path(), mDir.path() + "/" + entry.path().filename().string());
                    mNames.push_back(entry.path().filename().string());
                    found = true;
                    break;
                }
            }
            // A missing kind is recorded as a failure, but the remaining extensions are still
            // copied and tested.
            EXPECT_TRUE(found) << "no ." << extension << " file in " << folder;
        }
    }

    // Holds the copied files and the rule set. The save is left out because it is read through its
    // own parser.
    std::vector<std::string> mNames;
    // Meshes, textures and fonts make their buffers on a device.
    texture_test::RecordingDeviceScope mDevice;
};

TEST_F(RegisteredFiles, LoadingOneFileOfEachKindDescribesNothingNew)
{
    CopyOneOfEach(VELMORA_SAMPLE_GAME_DIR "/Pack", {"scene", "prop", "d3dmesh", "d3dtx", "font", "z6fxb", "skl", "anm",
                                                    "chore", "dlog", "imap", "aud", "vox"});
    CopyOneOfEach(VELMORA_CLASSIC_GAME_DIR "/Pack", {"dlg"});
    // A rule set as its tool writes it.
    const std::string command = std::string("exec ") + VELMORA_RULES_TOOL + " write " + VELMORA_SOURCE_DIR +
                                "/Engine/GameEngine/services/fuzz/seeds/town.txt '" + mDir.path() + "/town.rules' 2>&1";
    // With exec the shell is replaced by the tool, so the status read below is the tool's own. Its
    // error output is merged into the pipe and becomes the failure message.
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    std::string out;
    // Read to the end before closing: the tool could otherwise block on a full pipe or be stopped
    // by writing to a closed one.
    while (std::fgets(buffer, sizeof(buffer), pipe))
        out += buffer;
    // pclose returns a wait status, not an exit code, so a normal exit is checked before the code
    // is extracted.
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    mNames.push_back("town.rules");
    // A save as a running game writes it, into the mounted folder.
    mFileSys.SetLocation(FileSysBase::eUserLocation, mpDirectory);
    // The current script name is static state. It is set so that the save has a known value to
    // record, and cleared afterwards so that it does not carry over into later tests.
    ScriptManager::SetCurrentScriptName("chapter.lua");
    ASSERT_TRUE(SaveGame::Save(String("registered"), false)) << mCapture.Text();
    ScriptManager::SetCurrentScriptName(String());

    // Taken after the tool and the save have run, so types described while writing are not blamed
    // on reading.
    const std::set<MetaClassDescription*> before = registration_test::Described();
    {
        // Read as the engine reads a save: its meta stream, record and sets.
        std::vector<uint8_t> bytes;
        std::string error;
        SaveFileContents contents;
        ASSERT_TRUE(save_file::ReadWholeFile(*mpDirectory, String("registered.save"), bytes, error)) << error;
        EXPECT_TRUE(save_file::Parse(bytes, String("registered.save"), contents, error)) << error;
        // The script name set before saving must come back from the record, which shows that the
        // parse reached real content.
        EXPECT_EQ(contents.mRecord.mLuaDoFile, "chapter.lua");
    }
    // This pass comes before the cache loads any of these files, so a type first described by
    // loading one cannot hide a failed lookup here. The stream lives for one turn of the loop and
    // is gone before the file is loaded.
    for (const std::string& name : mNames) {
        MetaStream stream;
        ASSERT_TRUE(stream.Open(FolderFile(name), MetaStream::eMetaStream_Read, 0)) << name;
        // With an empty list the loop below would check nothing and still pass.
        EXPECT_FALSE(stream.GetVersionList().empty()) << name;
        for (const MetaVersionEntry& entry : stream.GetVersionList())
            EXPECT_NE(MetaClassDescription::FindBySymbol(entry.mTypeSymbol), nullptr)
                << name << " lists a type no lookup finds: " << entry.mTypeSymbol.mCrc64;
    }
    for (const std::string& name : mNames) {
        HandleObjectInfo* record = mpCache->GetOrCreateObject(String(name.c_str()), nullptr);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_TRUE(record->Load(String())) << name << ":\n" << mCapture.Text();
    }
    std::vector<std::string> added;
    // What is described now but was not before is what the reading added.
    for (MetaClassDescription* d : registration_test::Described())
        if (!before.count(d))
            added.push_back(Name(d));
    std::string list;
    for (const std::string& line : added)
        list += line + "\n";
    EXPECT_TRUE(added.empty()) << "described while loading:\n" << list;
}

} // namespace

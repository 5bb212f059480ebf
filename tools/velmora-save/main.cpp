// velmora-save: prints a save file as the engine reads it.
//   velmora-save print FILE.save
// The record (the script a restore runs), the agent records, each stored
// property set with its keys, and the image when the save carries one. A
// failure is one line on stderr and exit code 1.
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ToolFolderEngine.h"
#include "common/ToolSupport.h"
#include "filesys/FileMemory.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"
#include "render/textures/Z6Texture.h"
#include "services/saves/SaveFile.h"
#include "services/saves/SaveGame.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-save: %s\n", message.c_str());
    return 1;
}

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eServices>;

std::string ValueText(PropertySet::KeyInfo& key)
{
    MetaClassDescription* type = key.mValue.GetType();
    void* value = key.mValue.GetValue();
    if (!type || !value)
        return std::string();
    if (type == GetMetaClassDescription<Symbol>()) {
        char hex[17];
        std::snprintf(hex, sizeof(hex), "%016" PRIx64, static_cast<Symbol*>(value)->mCrc64);
        return hex;
    }
    String text;
    PerformMetaOperation(value, type, nullptr, eMetaOpToString, &MetaOperation_ToString, &text);
    return text.c_str();
}

void PrintAgent(const SaveGame::AgentInfo& info)
{
    std::printf("agent \"%s\" position %g %g %g rotation %g %g %g %g", info.mAgentName.c_str(), info.mPosition.x,
                info.mPosition.y, info.mPosition.z, info.mQuaternion.x, info.mQuaternion.y, info.mQuaternion.z,
                info.mQuaternion.w);
    if (info.mbAttached) {
        std::printf(" attached to \"%s\"", info.mAttachedToAgent.c_str());
        if (info.mAttachedToNode.mCrc64 != 0)
            std::printf(" node %016" PRIx64, info.mAttachedToNode.mCrc64);
    }
    std::printf("\n");
}

void PrintSet(const SaveFileContents::StoredSet& stored)
{
    PropertySet& set = *stored.mpSet;
    std::printf("%s \"%s\" flags %#x keys %zu parents %zu\n", stored.mbAdditional ? "additional set" : "runtime set",
                stored.mName.c_str(), set.mPropertyFlags.mFlags, size_t(set.mKeyMap.size()),
                size_t(set.GetParentList().size()));
    for (PropertySet::KeyInfo& key : set.mKeyMap) {
        MetaClassDescription* type = key.mValue.GetType();
        std::printf("  key %016" PRIx64 "\t%s\t%s\n", key.mKeyName.mCrc64, type ? type->GetTypeName().c_str() : "",
                    ValueText(key).c_str());
    }
}

// The image stream's texture line ("image at ..."); false when it is damaged.
bool ReadImage(const std::vector<uint8_t>& bytes, const SaveFileContents& contents, const String& name,
               std::string& line)
{
    std::unique_ptr<FileMemory> file =
        save_file::MemoryFileOf(bytes.data() + contents.mImageOffset, contents.mImageSize, name);
    MetaClassDescription* type = GetMetaClassDescription<Z6Texture>();
    auto* texture = static_cast<Z6Texture*>(type->New());
    MetaStream stream;
    const bool ok = file && texture && stream.Open(file.get(), MetaStream::eMetaStream_Read) &&
                    PerformMetaOperation(texture, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream) ==
                        eMetaOp_Succeed &&
                    !stream.HasFailed();
    stream.Close();
    if (ok)
        line = "image at " + std::to_string(contents.mImageOffset) + ", " + std::to_string(contents.mImageSize) +
               " bytes: \"" + texture->mName.ToStdString() + "\" " + std::to_string(texture->mWidth) + "x" +
               std::to_string(texture->mHeight);
    type->Delete(texture);
    return ok;
}

int Print(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Fail("cannot open \"" + path + "\": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return Fail("\"" + path + "\" is not a file");
    const std::string keyProblem = tool_support::CipherKeyProblem();
    if (!keyProblem.empty())
        return Fail("cannot read \"" + path + "\" without the cipher key: " + keyProblem);
    Engine engine(path);
    const String name(engine.mName.c_str());
    std::vector<uint8_t> bytes;
    std::string error;
    SaveFileContents contents;
    if (!save_file::ReadWholeFile(*engine.mpFolder, name, bytes, error) ||
        !save_file::Parse(bytes, name, contents, error))
        return Fail("\"" + path + "\" is not a readable save: " + error);
    // Everything is read before anything is printed: a failure is one line.
    std::string image = "image none";
    if (contents.mImageSize != 0 && !ReadImage(bytes, contents, name, image))
        return Fail("\"" + path + "\" has a damaged image");
    std::printf("script \"%s\"\n", contents.mRecord.mLuaDoFile.c_str());
    std::printf("agents %d\n", contents.mRecord.mAgentInfo.GetSize());
    for (const SaveGame::AgentInfo& info : contents.mRecord.mAgentInfo)
        PrintAgent(info);
    std::printf("sets %zu\n", contents.mSets.size());
    for (const SaveFileContents::StoredSet& stored : contents.mSets)
        PrintSet(stored);
    std::printf("%s\n", image.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::string(argv[1]) != "print")
        return Fail("usage: velmora-save print FILE.save");
    return Print(argv[2]);
}

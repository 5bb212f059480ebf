// velmora-save: prints a save file as the engine reads it, and writes one
// through the engine's own save from a small text description.
//   velmora-save print FILE.save
//   velmora-save write DESCRIPTION OUT.save
// print shows the record (the script a restore runs), the agent records,
// each stored property set with its keys, and the image when the save
// carries one. A description has one statement a line ('#' starts a
// comment):
//   script NAME                      the script the restore starts
//   agent NAME X Y Z [QX QY QZ QW]   an agent standing there (numbers as C
//                                    reads them: "nan" and "inf" too)
//   attach AGENT PARENT              the agent hangs under the parent agent
//   set NAME                         a runtime property set, then its keys:
//   int|float|bool|string KEY VALUE
//   image WIDTH HEIGHT               a save image (its header) behind the state
// A failure is one line on stderr and exit code 1.
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/ToolFolderEngine.h"
#include "common/ToolSupport.h"
#include "core/thread/Thread.h"
#include "filesys/FileMemory.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"
#include "render/textures/Z6Texture.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "script/ScriptManager.h"
#include "services/saves/SaveFile.h"
#include "services/saves/SaveGame.h"

namespace {

// Returns the exit code, so a caller can report and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-save: %s\n", message.c_str());
    return 1;
}

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eServices>;

// A key without a type or a value gives an empty text, which keeps the key line of PrintSet at the
// same number of columns.
std::string ValueText(PropertySet::KeyInfo& key)
{
    MetaClassDescription* type = key.mValue.GetType();
    void* value = key.mValue.GetValue();
    if (!type || !value)
        return std::string();
    // A Symbol is only a hash, so it is printed as one: 16 hex digits, and the end mark makes the
    // 17 bytes of the buffer.
    if (type == GetMetaClassDescription<Symbol>()) {
        char hex[17];
        std::snprintf(hex, sizeof(hex), "%016" PRIx64, static_cast<Symbol*>(value)->mCrc64);
        return hex;
    }
    String text;
    PerformMetaOperation(value, type, nullptr, eMetaOpToString, &MetaOperation_ToString, &text);
    return text.c_str();
}

// The parent is named only for an attached agent, and the node only when its hash is not 0, so a
// plain agent line ends after the four rotation numbers.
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
    // The type is looked up here as well as in ValueText, because a key can have a type and still
    // no value; it then shows the type name and an empty last column.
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
    // The offset and the size are used as they stand, so contents must be the result of parsing
    // this same buffer.
    std::unique_ptr<FileMemory> file =
        save_file::MemoryFileOf(bytes.data() + contents.mImageOffset, contents.mImageSize, name);
    MetaClassDescription* type = GetMetaClassDescription<Z6Texture>();
    auto* texture = static_cast<Z6Texture*>(type->New());
    MetaStream stream;
    // The steps run left to right and stop at the first failure, so the stream is opened only when
    // there is a file and a texture. HasFailed is asked last because a read error can be recorded
    // in the stream even when the operation reports success.
    const bool ok = file && texture && stream.Open(file.get(), MetaStream::eMetaStream_Read) &&
                    PerformMetaOperation(texture, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream) ==
                        eMetaOp_Succeed &&
                    !stream.HasFailed();
    // Closed while the file is still alive: the stream reads from file, which is released only
    // when the function returns. The line is then built before the texture it reads from is
    // deleted.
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
    // Done before the engine is built, so a missing path gets the system's own reason and a folder
    // is refused by name.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Fail("cannot open \"" + path + "\": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return Fail("\"" + path + "\" is not a file");
    // Asked before any reading, so that a missing key is reported as such and not as a damaged
    // save.
    const std::string keyProblem = tool_support::CipherKeyProblem();
    if (!keyProblem.empty())
        return Fail("cannot read \"" + path + "\" without the cipher key: " + keyProblem);
    Engine engine(path);
    const String name(engine.mName.c_str());
    std::vector<uint8_t> bytes;
    std::string error;
    SaveFileContents contents;
    // Parse works on the bytes that ReadWholeFile fills, so the order is fixed; either one leaves
    // its reason in error.
    if (!save_file::ReadWholeFile(*engine.mpFolder, name, bytes, error) ||
        !save_file::Parse(bytes, name, contents, error))
        return Fail("\"" + path + "\" is not a readable save: " + error);
    // Everything is read before anything is printed: a failure is one line.
    std::string image = "image none";
    // Size 0 means the save carries no image, and the "image none" line stays as it is.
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

// A number as C reads it, locale-free ("nan" and "inf" included).
bool ReadFloat(const std::string& word, float& out)
{
    // The whole word has to be used up: "1.5x" stops at the x and is refused, as is an empty word.
    // A leading plus sign is refused too, because from_chars does not take one.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
    return error == std::errc() && end == word.data() + word.size();
}

using WriteEngine = tool_support::ToolFolderEngine<EngineLibrary::eServices, EngineLibrary::eServices>;

// The statements of a description made live: agents, runtime sets, the
// script name and the image, as a running game holds them.
std::string Describe(const std::string& text, WriteEngine& engine, std::vector<Ptr<Agent>>& agents, bool& withImage)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // The set that key lines write to, null until the first set line. Other statements do not
    // reset it, so an agent line between a set and its keys changes nothing.
    PropertySet* set = nullptr;
    while (std::getline(lines, line)) {
        ++number;
        // Cuts at the first "#" wherever it stands, so neither a set name nor a string value can
        // contain one.
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string what;
        if (!(words >> what))
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (what == "script") {
            std::string name;
            if (!(words >> name))
                return where + "script NAME";
            ScriptManager::SetCurrentScriptName(name.c_str());
        } else if (what == "agent") {
            std::string name, word;
            // The defaults are position 0 0 0 and the rotation 0 0 0 1, which turns nothing.
            // "agent A 1 2 3" fills v[0] to v[2] and leaves that rotation in place.
            float v[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
            int count = 0;
            if (!(words >> name))
                return where + "agent NAME X Y Z [QX QY QZ QW]";
            while (words >> word) {
                // The count is tested first, which keeps an eighth number from being written
                // behind the array.
                if (count == 7 || !ReadFloat(word, v[count]))
                    return where + "\"" + word + "\" is not a number here";
                ++count;
            }
            // Four to six numbers would be a rotation given in part, so only a position or a
            // position with a full rotation passes.
            if (count != 3 && count != 7)
                return where + "agent NAME X Y Z [QX QY QZ QW]";
            Ptr<Agent> agent = Agent::Create(name.c_str(), Ptr<Scene>());
            if (!agent || !agent->GetNode())
                return where + "the agent cannot be made";
            agent->GetNode()->SetLocalPosition(Vector3(v[0], v[1], v[2]));
            agent->GetNode()->SetLocalRotation(Quaternion(v[3], v[4], v[5], v[6]));
            // The caller's list keeps hold of the agent after this function returns, because the
            // save is made later.
            agents.push_back(agent);
        } else if (what == "attach") {
            std::string child, parent;
            if (!(words >> child >> parent))
                return where + "attach AGENT PARENT";
            // Both agents are looked up by name among the live ones, so their agent lines must
            // come before the attach line.
            Ptr<Agent> a = Agent::FindAgent(Symbol(child.c_str()));
            Ptr<Agent> b = Agent::FindAgent(Symbol(parent.c_str()));
            if (!a || !b)
                return where + "no such agent";
            a->GetNode()->AttachToParent(b->GetNode(), false);
        } else if (what == "set") {
            // The rest of the line: set names hold blanks.
            std::string name;
            // Quotes have no meaning here: "set Game Logic" names the set Game Logic, and quotes
            // around it would become part of the name.
            std::getline(words >> std::ws, name);
            // Trailing blanks would make a different name. The "\r" is there for descriptions with
            // Windows line ends, where getline leaves it on the line.
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
                name.pop_back();
            if (name.empty())
                return where + "set NAME";
            set = SaveGame::GetRuntimeProperties(name.c_str()).GetObject();
            if (!set)
                return where + "the set cannot be made";
        } else if (what == "int" || what == "float" || what == "bool" || what == "string") {
            std::string key, value;
            // The set is tested first, so a key line before any set line fails here and the
            // pointer is not used while null.
            if (!set || !(words >> key))
                return where + "a key belongs to a set";
            // Takes the rest of the line, so a string value may hold blanks. When nothing follows
            // the key the value stays empty, which is accepted for a string and refused for the
            // other types.
            std::getline(words >> std::ws, value);
            float number = 0.0f;
            if (what == "string")
                set->SetKeyValue<String>(Symbol(key.c_str()), String(value.c_str()), true);
            else if (what == "bool" && (value == "0" || value == "1"))
                set->SetKeyValue<bool>(Symbol(key.c_str()), value == "1", true);
            else if (what != "bool" && ReadFloat(value, number))
                what == "int" ? set->SetKeyValue<int>(Symbol(key.c_str()), int(number), true)
                              : set->SetKeyValue<float>(Symbol(key.c_str()), number, true);
            else
                return where + "\"" + value + "\" is no " + what;
        } else if (what == "image") {
            uint32_t width = 0, height = 0;
            if (!(words >> width >> height))
                return where + "image WIDTH HEIGHT";
            // Only the header fields are filled in, no pixels. The name must be
            // SaveGame::kImageName, the same one the cache entry below gets.
            auto* texture = static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New());
            texture->mName = SaveGame::kImageName;
            texture->mWidth = width;
            texture->mHeight = height;
            texture->mbHasTextureData = true;
            texture->mTextureDataFormats.Clear(Z6Texture::eDataImage);
            // There is no Delete after this, unlike in ReadImage: the texture has to stay in the
            // cache until the save is made.
            engine.mpCache->AddObject<Z6Texture>(SaveGame::kImageName, texture);
            // Tells Write to ask for the image; without an image line Save is called with false.
            withImage = true;
        } else {
            return where + "unknown statement \"" + what + "\"";
        }
    }
    return std::string();
}

// The description is read and the key checked before the engine is set up, so these failures leave
// nothing to undo.
int Write(const std::string& descriptionPath, const std::string& outPath)
{
    std::ifstream in(descriptionPath);
    if (!in)
        return Fail("cannot open \"" + descriptionPath + "\"");
    std::stringstream text;
    text << in.rdbuf();
    const std::string keyProblem = tool_support::CipherKeyProblem();
    if (!keyProblem.empty())
        return Fail("cannot write \"" + outPath + "\" without the cipher key: " + keyProblem);
    Thread::RecordMainThread();
    WriteEngine engine(outPath);
    // Save gets only a name and no folder, so the user location is pointed at the folder of the
    // output path beforehand.
    engine.mFileSys.SetLocation(FileSysBase::eUserLocation, engine.mpFolder);
    bool withImage = false;
    // The agents go before the engine does.
    std::vector<Ptr<Agent>> agents;
    const std::string problem = Describe(text.str(), engine, agents, withImage);
    // Save runs only when the whole description was understood; a bad line means that nothing is
    // saved.
    const bool saved = problem.empty() && SaveGame::Save(engine.mName.c_str(), withImage);
    // The outcome is kept in problem and saved, and the errors are returned only further down, so
    // the agents and runtime sets are cleared on failure as well. Returning earlier would skip
    // that.
    agents.clear();
    SaveGame::ClearAllRuntimeProperties();
    // Tested before saved, which is also false after a bad description; the other order would hide
    // the line and the reason.
    if (!problem.empty())
        return Fail(descriptionPath + ": " + problem);
    if (!saved)
        return Fail("\"" + outPath + "\" was not written");
    return 0;
}

} // namespace

// The argument count includes the program name: write needs 4 and print needs 3. Anything else,
// such as print with two files, gets the usage line and exit code 1.
int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "write")
        return Write(argv[2], argv[3]);
    if (argc != 3 || std::string(argv[1]) != "print")
        return Fail("usage: velmora-save print FILE.save | velmora-save write DESCRIPTION OUT.save");
    return Print(argv[2]);
}

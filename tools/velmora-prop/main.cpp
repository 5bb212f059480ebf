// velmora-prop: prints and edits ".prop" files through the engine's reader and
// writer. Errors: one line on stderr naming the cause, exit status 1, the file
// untouched. A value is checked against its type before the file is touched.
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ToolFolderEngine.h"
#include "common/ToolSupport.h"
#include "containers/ContainerInterface.h"
#include "containers/Set.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStream.h"
#include "Platform/os/DiskFile.h"
#include "propertyset/NameListText.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleBase.h"
#include "TypedValue.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-prop: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    return Fail("usage: velmora-prop print FILE | set FILE KEYNAME TYPE VALUE | new FILE");
}

// The types of every library up to the media library, so that a key can hold
// a list of sound handles; only the property sets are installed.
using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eLocalization>;

// Opens the file once by itself first, so that a file that cannot be read is
// reported for what it is (locked, unreadable, needing the key) and not as damaged.
bool Probe(const std::string& path, bool& enciphered, std::string& error)
{
    DiskFile probe;
    if (!probe.Open(path, DiskFile::eModeRead)) {
        error = "cannot read \"" + path + "\": " + tool_support::LastFileErrorCause();
        return false;
    }
    unsigned char magic[4] = {};
    enciphered =
        probe.Read(magic, 4) == 4 && MetaStream::IsEncipheredMagic(uint32_t(magic[0]) | uint32_t(magic[1]) << 8 |
                                                                   uint32_t(magic[2]) << 16 | uint32_t(magic[3]) << 24);
    return true;
}

bool Load(Engine& engine, const std::string& path, Handle<PropertySet>& handle, std::string& error)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot open \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    bool enciphered = false;
    if (!Probe(path, enciphered, error))
        return false;
    const std::string keyProblem = enciphered ? tool_support::CipherKeyProblem() : std::string();
    if (!keyProblem.empty()) {
        error = "cannot read \"" + path + "\" without the cipher key: " + keyProblem;
        return false;
    }
    handle = Handle<PropertySet>(String(engine.mName.c_str()));
    PropertySet* set = handle.GetObject();
    if (!set) {
        error = "\"" + path + "\" is not a readable property set (damaged, truncated or enciphered with another key)";
        return false;
    }
    if (set->IsIncomplete()) {
        error = "\"" + path + "\" holds a value type this program does not know";
        return false;
    }
    return true;
}

// A handle has no text form of its own: its resource's name stands for it.
String ItemText(MetaClassDescription* type, void* value)
{
    String text;
    if (std::strncmp(type->mTypeName, "Handle<", 7) == 0)
        text = static_cast<HandleBase*>(value)->GetObjectName();
    else
        PerformMetaOperation(value, type, nullptr, eMetaOpToString, &MetaOperation_ToString, &text);
    return text;
}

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
    if (type == GetMetaClassDescription<Set<String>>()) {
        std::string names;
        for (const String& name : *static_cast<Set<String>*>(value))
            names += (names.empty() ? "" : ",") + std::string(name.c_str());
        return names;
    }
    if (NameListText::IsArrayType(type)) {
        // The items as they are typed, in order.
        auto* array = static_cast<ContainerInterface*>(
            type->CastToBaseClass(value, GetMetaClassDescription<ContainerInterface>()));
        MetaClassDescription* elementType = array->GetContainerDataClassDescription();
        std::string items;
        for (int i = 0; i < array->GetNumElements(); ++i) {
            void* element = array->GetElement(i);
            items += (i ? "," : "") + std::string(element ? ItemText(elementType, element).c_str() : "");
        }
        return items;
    }
    if (MetaMemberDescription* id = SoleIntegerMember(type))
        // A line's reference prints as its number: the tool has no databases to find its text in.
        return std::to_string(*reinterpret_cast<const uint32_t*>(static_cast<char*>(value) + id->mOffset));
    return ItemText(type, value).c_str();
}

int Print(const std::string& path)
{
    Engine engine(path);
    Handle<PropertySet> handle;
    std::string error;
    if (!Load(engine, path, handle, error))
        return Fail(error);
    PropertySet* set = handle.GetObject();
    std::vector<PropertySet::KeyInfo*> keys;
    for (PropertySet::KeyInfo& key : set->mKeyMap)
        keys.push_back(&key);
    for (PropertySet::KeyInfo* key : keys) {
        MetaClassDescription* type = key->mValue.GetType();
        std::printf("%016" PRIx64 "\t%s\t%s\n", key->mKeyName.mCrc64, type ? type->GetTypeName().c_str() : "",
                    ValueText(*key).c_str());
    }
    for (const Handle<PropertySet>& parent : set->GetParentList())
        std::printf("parent\t%s\n", parent.GetObjectName().c_str());
    return 0;
}

int SetKey(const std::string& path, const std::string& keyName, const char* typeName, const std::string& valueText)
{
    if (keyName.empty())
        return Fail("the key name is empty");
    Engine engine(path);
    MetaClassDescription* type = NameListText::FindType(typeName);
    if (!type || !type->mLifecycle || !type->mLifecycle->Construct)
        return Fail(std::string("unknown value type \"") + typeName + "\"");
    // What was typed is checked before anything is read or written.
    PropertyValue value;
    value.Set(nullptr, type);
    std::string error;
    if (!ParseTypedValue(type, typeName, valueText, value, error))
        return Fail(error);
    Handle<PropertySet> handle;
    if (!Load(engine, path, handle, error))
        return Fail(error);
    const std::string keyProblem = tool_support::CipherKeyProblem();
    if (!keyProblem.empty())
        return Fail("cannot write \"" + path + "\" without the cipher key: " + keyProblem);
    PropertySet* set = handle.GetObject();
    PropertySet::KeyInfo* key = nullptr;
    PropertySet* owner = nullptr;
    set->GetKeyInfo(Symbol(String(keyName.c_str(), keyName.size())), &key, &owner, PropertySet::eLookupCreate);
    if (!key)
        return Fail("cannot create the key");
    set->SetKeyValueInternal(key, owner, value.GetValue(), type);

    PosixError::SetLast(0);
    if (!MetaStream::WriteObjectFile(engine.EngineFolder() + engine.mName.c_str(), set,
                                     GetMetaClassDescription<PropertySet>()))
        return Fail("cannot write \"" + path + "\": " + tool_support::LastFileErrorCause() + "; the file is unchanged");
    return 0;
}

// An empty set in a file that does not exist yet; an existing file is never replaced.
int NewFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return Fail("\"" + path + "\" exists already; it is left as it is");
    Engine engine(path);
    const std::string keyProblem = tool_support::CipherKeyProblem();
    if (!keyProblem.empty())
        return Fail("cannot write \"" + path + "\" without the cipher key: " + keyProblem);
    PropertySet set;
    PosixError::SetLast(0);
    if (!MetaStream::WriteObjectFile(engine.EngineFolder() + engine.mName.c_str(), &set,
                                     GetMetaClassDescription<PropertySet>()))
        return Fail("cannot write \"" + path + "\": " + tool_support::LastFileErrorCause());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    tool_support::QuietEngineTraces quiet;
    if (!tool_support::ArmFaultsFromEnvironment())
        return Fail("VELMORA_FAULT names no fault");
    if (argc == 3 && std::strcmp(argv[1], "print") == 0)
        return Print(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "new") == 0)
        return NewFile(argv[2]);
    if (argc == 6 && std::strcmp(argv[1], "set") == 0)
        return SetKey(argv[2], argv[3], argv[4], argv[5]);
    return Usage();
}

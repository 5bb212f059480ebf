// ScriptEnumSetValues: scripts define enumeration types at run time.

#include <cstddef>
#include <cstring>
#include <vector>

#include "animation/mixing/ScriptEnumOperations.h"
#include "core/memory/Heap.h"
#include "lua.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/ScriptEnum.h"
#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

// The description and its operation records in one heap block: the
// reflection registry frees a heap description with one Heap::Free when it
// shuts down, which then takes the records with it.
struct RuntimeEnumType {
    MetaClassDescription mDescription;
    MetaOperationDescription mOperations[kScriptEnumOperationCount];
};
static_assert(offsetof(RuntimeEnumType, mDescription) == 0);

constexpr uint32_t kEnumClassFlags =
    eMetaClass_HeapDescription | 0x200 | eMetaClass_EnumRecord | eMetaClass_BuiltInValue;
constexpr uint32_t kEnumMemberFlags = eMetaMember_TypeResolved | eMetaMember_HeapDescription | eMetaMember_TextEnum;

char* HeapCopy(const String& text)
{
    auto* copy = static_cast<char*>(Heap::Alloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Every block of a type that could not be completed.
void FreeAll(const std::vector<void*>& blocks)
{
    for (void* block : blocks)
        if (block)
            Heap::Free(block);
}

void DefineEnum(const String& typeName, const std::vector<String>& values)
{
    std::vector<void*> blocks;
    auto* type = static_cast<RuntimeEnumType*>(Heap::Alloc(sizeof(RuntimeEnumType)));
    blocks.push_back(type);
    char* name = type ? HeapCopy(typeName) : nullptr;
    blocks.push_back(name);
    auto* member = name ? static_cast<MetaMemberDescription*>(Heap::Alloc(sizeof(MetaMemberDescription))) : nullptr;
    blocks.push_back(member);
    if (!member) {
        FreeAll(blocks);
        return;
    }
    std::vector<MetaEnumDescription*> entries;
    std::vector<char*> texts;
    for (const String& value : values) {
        auto* entry = static_cast<MetaEnumDescription*>(Heap::Alloc(sizeof(MetaEnumDescription)));
        blocks.push_back(entry);
        char* text = entry ? HeapCopy(value) : nullptr;
        blocks.push_back(text);
        if (!text) {
            FreeAll(blocks);
            return;
        }
        entries.push_back(entry);
        texts.push_back(text);
    }

    std::memset(static_cast<void*>(type), 0, sizeof(*type));
    MetaClassDescription* d = &type->mDescription;
    d->Clear();
    d->mFlags = kEnumClassFlags;
    d->Initialize(name);
    d->mSize = static_cast<uint32_t>(sizeof(ScriptEnum));
    d->mExtension = "";
    d->mLifecycle = &ScriptEnum::GetLifecycle();

    std::memset(static_cast<void*>(member), 0, sizeof(*member));
    d->AddMember(member, "mCurValue", 0, kEnumMemberFlags, &GetMetaClassDescription<String>);
    member->mpResolvedType = GetMetaClassDescription<String>();
    // Entries are linked at the list's head: adding them last to first makes
    // the list read in the order the script gave them.
    for (size_t i = entries.size(); i-- > 0;) {
        member->AddEnumValue(entries[i], texts[i], 0);
        entries[i]->mFlags = 0x400;
    }
    RegisterScriptEnumOperations(d, type->mOperations);
}

int ScriptEnumSetValues(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    String typeName("ScriptEnum:");
    typeName += frame.Text(1);
    if (MetaClassDescription::FindBySymbol(Symbol(typeName))) {
        frame.Clear();
        return frame.Return();
    }
    std::vector<String> values;
    for (int i = 2; i <= frame.ArgCount(); ++i)
        values.push_back(lua_type(L, i) == LUA_TSTRING ? frame.Text(i) : String());
    frame.Clear();
    DefineEnum(typeName, values);
    return frame.Return();
}

ScriptBindingEntry sScriptEnumSetValues(GetScriptBindingGroup(eScriptGroupEngine), &ScriptEnumSetValues,
                                        "ScriptEnumSetValues");

} // namespace

#include <optional>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"
#include "resource/ObjCacheMgr.h"

namespace {

int sLoadDepth = 0;
// Sets nested inside sets (values, the embedded extra set) beyond this depth
// are refused: a crafted file must not exhaust the stack.
constexpr int kMaxNesting = 32;
int sNesting = 0;

// Sets read during the current load pass, each once, in reading order.
List<PropertySet*>& LoadPassSets()
{
    static auto* sets = new List<PropertySet*>();
    return *sets;
}

MetaOpResult SerializeValue(void* value, MetaClassDescription* type, MetaStream& stream)
{
    return PerformMetaOperation(value, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream);
}

// Symbol's own Serialize, without the lookup on the way to it.
bool SerializeSymbol(Symbol& symbol, MetaStream& stream)
{
    stream.SerializeSymbol(symbol);
    return true;
}

// Reads a type (by name in version 0, else by Symbol) or a key.
MetaClassDescription* ReadType(MetaStream& stream, int version, Symbol& symbol)
{
    if (version == 0) {
        String name;
        stream.SerializeString(name);
        const String renamed = RenameOldTypeName(name);
        symbol = Symbol(MetaClassDescription::CleanTypeName(renamed));
        return stream.HasFailed() ? nullptr : MetaClassDescription::FindByTypeName(renamed);
    }
    if (!SerializeSymbol(symbol, stream) || stream.HasFailed())
        return nullptr;
    return MetaClassDescription::FindBySymbol(symbol);
}

bool ReadKey(MetaStream& stream, int version, Symbol& key)
{
    if (version == 0) {
        String name;
        stream.SerializeString(name);
        key = Symbol(name);
        return !stream.HasFailed();
    }
    return SerializeSymbol(key, stream) && !stream.HasFailed();
}

// A value is read into a default-constructed object: a type that cannot make
// one cannot be read.
bool CanHoldValue(const MetaClassDescription* type)
{
    return type->mLifecycle && type->mLifecycle->Construct && type->mLifecycle->Destroy;
}

bool CountFits(MetaStream& stream, uint32_t count, int64_t minimumBytes)
{
    if (int64_t(count) * minimumBytes <= stream.GetBytesRemaining())
        return true;
    ConsolePrintf(0, nullptr, "(\"%s\") Property set count %u runs past the end of the stream.\n",
                  stream.GetFileName().c_str(), count);
    stream.SetFailed();
    return false;
}

bool HasRunTimeParent(PropertySet::ParentList& parents)
{
    for (Handle<PropertySet>& parent : parents) {
        const PropertySet* p = parent.GetObject();
        if (p && p->IsRunTime())
            return true;
    }
    return false;
}

} // namespace

int PropertySet::GetLoadDepth()
{
    return sLoadDepth;
}

int PropertySet::GetLoadPassSetCount()
{
    return int(LoadPassSets().size());
}

// ---- the key block ----------------------------------------------------------------

bool PropertySet::SerializeKeys(MetaStream& stream, int nesting)
{
    bool ok = true;
    stream.BeginBlock();
    if (stream.IsWriting()) {
        // One group per value type, in the order the types first appear in the
        // key map, each with its keys in map order. A set holds few types:
        // they are gathered on the stack, and each group walks the map again.
        constexpr size_t kInlineTypes = 16;
        MetaClassDescription* inlineTypes[kInlineTypes];
        std::vector<MetaClassDescription*> moreTypes;
        size_t typeCount = 0;
        auto typeAt = [&](size_t i) { return i < kInlineTypes ? inlineTypes[i] : moreTypes[i - kInlineTypes]; };
        for (KeyInfo& key : mKeyMap) {
            MetaClassDescription* type = key.mValue.GetType();
            if (!type)
                continue;
            bool known = false;
            for (size_t i = 0; i < typeCount && !known; ++i)
                known = typeAt(i) == type;
            if (known)
                continue;
            if (typeCount < kInlineTypes)
                inlineTypes[typeCount] = type;
            else
                moreTypes.push_back(type);
            ++typeCount;
        }
        uint32_t groupCount = uint32_t(typeCount);
        stream.WriteData(&groupCount, sizeof(groupCount));
        for (size_t i = 0; i < typeCount; ++i) {
            MetaClassDescription* type = typeAt(i);
            Symbol typeSymbol = type->GetTypeSymbol();
            ok &= SerializeSymbol(typeSymbol, stream);
            uint32_t keyCount = 0;
            for (KeyInfo& key : mKeyMap)
                keyCount += key.mValue.GetType() == type ? 1 : 0;
            stream.WriteData(&keyCount, sizeof(keyCount));
            for (KeyInfo& key : mKeyMap) {
                if (key.mValue.GetType() != type)
                    continue;
                Symbol name = key.mKeyName;
                ok &= SerializeSymbol(name, stream);
                ok &= SerializeValue(key.mValue.GetValue(), type, stream) != eMetaOp_Fail;
            }
        }
        stream.EndBlock();
        return ok;
    }

    const int64_t nameBytes = mPropVersion == 0 ? 4 : 8;
    uint32_t typeCount = 0;
    if (stream.ReadData(&typeCount, sizeof(typeCount)) != int(sizeof(typeCount)) ||
        !CountFits(stream, typeCount, nameBytes + 4))
        return false;
    for (uint32_t t = 0; t < typeCount; ++t) {
        Symbol typeSymbol;
        MetaClassDescription* type = ReadType(stream, mPropVersion, typeSymbol);
        uint32_t keyCount = 0;
        if (stream.HasFailed() || stream.ReadData(&keyCount, sizeof(keyCount)) != int(sizeof(keyCount)))
            return false;
        if (!type || !CanHoldValue(type)) {
            ConsolePrintf(0, nullptr, "(\"%s\") Property set value type %016llx is unknown; the rest is not read.\n",
                          stream.GetFileName().c_str(), static_cast<unsigned long long>(typeSymbol.mCrc64));
            mbIncomplete = true;
            return false;
        }
        if (!CountFits(stream, keyCount, nameBytes))
            return false;
        for (uint32_t k = 0; k < keyCount; ++k) {
            Symbol name;
            if (!ReadKey(stream, mPropVersion, name))
                return false;
            KeyInfo* record = nullptr;
            PropertySet* owner = nullptr;
            GetKeyInfo(name, &record, &owner, eLookupCreate);
            if (!record)
                return false;
            SetKeyValueInternal(record, owner, nullptr, type);
            void* value = record->mValue.GetValue();
            if (!value)
                return false;
            if (type == GetMetaClassDescription<PropertySet>())
                ok &= SerializeNested(*static_cast<PropertySet*>(value), stream, nesting + 1) != eMetaOp_Fail;
            else
                ok &= SerializeValue(value, type, stream) != eMetaOp_Fail;
            if (stream.HasFailed())
                return false;
        }
    }
    if (mPropertyFlags.Test(eEmbeddedSet)) {
        // Read and dropped: nothing in the engine uses it.
        PropertySet scratch;
        ok &= SerializeNested(scratch, stream, nesting + 1) != eMetaOp_Fail;
    }
    stream.EndBlock();
    return ok;
}

// ---- the payload ----------------------------------------------------------------

MetaOpResult PropertySet::SerializeNested(PropertySet& set, MetaStream& stream, int nesting)
{
    if (set.mPropertyFlags.Test(eNoSerialize)) {
        Handle<PropertySet> self = set.GetHandle();
        ConsolePrintf(0, nullptr, "Cannot serialize \"%s\".\n", self.GetObjectName().c_str());
        return eMetaOp_NotImplemented;
    }
    if (stream.IsWriting() && set.mbIncomplete) {
        ConsolePrintf(0, nullptr, "Cannot serialize \"%s\": it was not read completely.\n",
                      set.mpHandleObjectInfo ? set.mpHandleObjectInfo->mObjectName.c_str() : "");
        return eMetaOp_Fail;
    }
    if (nesting > kMaxNesting || sNesting > kMaxNesting) {
        ConsolePrintf(0, nullptr, "(\"%s\") Property sets nested too deeply.\n", stream.GetFileName().c_str());
        stream.SetFailed();
        return eMetaOp_Fail;
    }
    ++sNesting;
    const bool reading = stream.IsReading();
    if (reading)
        set.mPropVersion = 0;
    else if (set.mPropVersion == 0)
        set.mPropVersion = 1;

    // The extra set that 0x400 announces is dropped when read and never written,
    // so the flags written must not announce it: no reader could follow them.
    if (!reading)
        set.mPropertyFlags.Clear(eEmbeddedSet);

    const uint32_t passBits = set.mPropertyFlags.mFlags & (eInLoadPass | eLoadPassLock);
    set.mPropertyFlags.Clear(eInLoadPass | eLoadPassLock);

    // Run-time parents are not written: while the set is written, its list
    // holds the others only (copied aside only when it has one).
    std::optional<ParentList> allParents;
    if (!reading && HasRunTimeParent(set.mParentList)) {
        allParents.emplace(set.mParentList);
        set.mParentList.Clear();
        for (const Handle<PropertySet>& parent : *allParents) {
            PropertySet* p = parent.GetObject();
            if (!p || !p->IsRunTime())
                set.mParentList.PushBack(parent);
        }
    }

    const bool keepBit = set.mPropertyFlags.Test(eReadKeepsBit);
    bool ok = ::MetaOperation_Serialize(&set, GetMetaClassDescription<PropertySet>(), nullptr, &stream) != eMetaOp_Fail;
    if (allParents)
        set.mParentList = *allParents;
    if (reading) {
        set.mPropertyFlags.Clear(eReadKeepsBit | eInLoadPass | eLoadPassLock);
        set.mPropertyFlags.Set(passBits);
    }
    ok &= !(reading && stream.HasFailed());

    if (ok || !stream.HasFailed())
        ok = set.SerializeKeys(stream, nesting) && ok;

    if (sLoadDepth == 0) {
        set.LinkToParents();
    } else if (!set.mPropertyFlags.Test(eInLoadPass)) {
        set.mPropertyFlags.Set(eInLoadPass);
        LoadPassSets().PushBack(&set);
    }
    if (reading)
        set.mPropertyFlags.Set(eReadKeepsBit, keepBit);
    --sNesting;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaOpResult PropertySet::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData)
{
    auto* set = static_cast<PropertySet*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!set || !stream)
        return eMetaOp_Fail;
    return SerializeNested(*set, *stream, 0);
}

// ---- the load pass ----------------------------------------------------------------

MetaOpResult PropertySet::MetaOperation_Load(void* pObj, MetaClassDescription* pClassDescription,
                                             MetaMemberDescription* pContextDescription, void* pUserData)
{
    BeginLoad();
    const MetaOpResult result = ::MetaOperation_Load(pObj, pClassDescription, pContextDescription, pUserData);
    // The set learns its record now, so the links made at the end of the pass
    // can tell a parent that is this very file (a cycle through the files).
    auto* request = static_cast<LoadRequest*>(pUserData);
    if (request && request->mpObject && ObjCacheMgr::GetGlobal()) {
        HandleObjectInfo* record = ObjCacheMgr::GetGlobal()->FindObject(request->mName);
        if (record && record->mpObjectDescription == pClassDescription)
            static_cast<PropertySet*>(request->mpObject)->SetHandleObjectInfo(record);
    }
    EndLoad();
    // Only a stream that failed (header, versions, truncation) fails the
    // load; a set that stopped at an unknown value type keeps what it read.
    return result;
}

void PropertySet::BeginLoad()
{
    ++sLoadDepth;
}

void PropertySet::EndLoad()
{
    if (sLoadDepth == 1) {
        List<PropertySet*>& sets = LoadPassSets();
        while (!sets.empty()) {
            PropertySet* set = sets.front();
            sets.erase(sets.begin());
            set->LinkToParents();
            if (set->mPropertyFlags.Test(eLoadPassLock) && set->mpHandleObjectInfo)
                set->mpHandleObjectInfo->ModifyLockCount(-1);
            set->mPropertyFlags.Clear(eInLoadPass | eLoadPassLock);
        }
    }
    if (sLoadDepth > 0)
        --sLoadDepth;
}

void PropertySet::CancelPendingLoad()
{
    if (mPropertyFlags.Test(eInLoadPass)) {
        LoadPassSets().Remove(this);
        if (mPropertyFlags.Test(eLoadPassLock) && mpHandleObjectInfo)
            mpHandleObjectInfo->ModifyLockCount(-1);
        mPropertyFlags.Clear(eInLoadPass | eLoadPassLock);
    }
    for (KeyInfo& key : mKeyMap)
        if (key.mValue.GetType() == GetMetaClassDescription<PropertySet>() && key.mValue.GetValue())
            static_cast<PropertySet*>(key.mValue.GetValue())->CancelPendingLoad();
}

MetaOpResult PropertySet::MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                            void* pUserData)
{
    auto* set = static_cast<PropertySet*>(pObj);
    auto* record = static_cast<HandleObjectInfo*>(pUserData);
    if (!set)
        return eMetaOp_Succeed;
    set->SetHandleObjectInfo(record);
    if (set->mPropertyFlags.Test(eInLoadPass) && !set->mPropertyFlags.Test(eLoadPassLock) && set->mpHandleObjectInfo) {
        set->mPropertyFlags.Set(eLoadPassLock);
        set->mpHandleObjectInfo->ModifyLockCount(1);
    }
    return eMetaOp_Succeed;
}

// Reads arbitrary bytes as a rule-set payload, as a whole ".rules" file and
// through the cache's load, runs what was read on a game-logic set, then
// writes it.
#include <cstddef>
#include <cstdint>

#include "propertyset/fuzz/FuzzSupport.h"
#include "services/rules/Rules.h"

namespace {

// The set the rules work on: every kind of key the tool writes, so tests
// and actions reach their operations.
Handle<PropertySet> LogicSet()
{
    static PropertySet sLogic;
    static bool sFilled = false;
    if (!sFilled) {
        sLogic.SetKeyValue<int>(Symbol("Gold"), 5, true);
        sLogic.SetKeyValue<float>(Symbol("Speed"), 2.5f, true);
        sLogic.SetKeyValue<bool>(Symbol("Door"), true, true);
        sLogic.SetKeyValue<String>(Symbol("Name"), String("Bo"), true);
        sFilled = true;
    }
    return sLogic.GetHandle();
}

void RunAndWriteBack(Rules& rules)
{
    rules.SetLogicProps(LogicSet());
    rules.Execute();
    MetaStreamMemory out;
    PerformMetaOperation(&rules, GetMetaClassDescription<Rules>(), nullptr, eMetaOpSerialize, &MetaOperation_Serialize,
                         &out);
}

void ReadRunAndWriteBack(MetaStream& in)
{
    Rules rules;
    if (PerformMetaOperation(&rules, GetMetaClassDescription<Rules>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &in) == eMetaOp_Fail)
        return;
    RunAndWriteBack(rules);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache =
        fuzz_support::StartReading<EngineLibrary::ePropertySet>(&RegisterEngineTypes<EngineLibrary::eServices>);
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.rules", &ReadRunAndWriteBack);

    LoadRequest request;
    request.mName = "fuzz.rules";
    request.mpData = data;
    request.mDataSize = uint32_t(size);
    if (PerformMetaOperation(nullptr, GetMetaClassDescription<Rules>(), nullptr, eMetaOpLoad, &MetaOperation_Load,
                             &request) != eMetaOp_Fail &&
        request.mpObject)
        RunAndWriteBack(*static_cast<Rules*>(request.mpObject));
    if (request.mpObject)
        GetMetaClassDescription<Rules>()->Delete(request.mpObject);
    // The rules' run-time sets (kept from purging) go with each input.
    cache->ClearNonPurgeable();
    cache->FlushCache();
    return 0;
}

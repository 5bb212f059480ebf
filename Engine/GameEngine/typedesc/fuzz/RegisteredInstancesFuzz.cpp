// Reads arbitrary bytes as the payload of every registered array, map, set,
// handle and handle-lock instance, made through its description, and writes
// back what was read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "propertyset/fuzz/FuzzSupport.h"

namespace {

// The array, map, set, handle and handle-lock instances the registered types
// hold (RegisteredInstancesTest lists them with their shapes).
constexpr const char* kInstanceNames[] = {
    "DCArray<bool>",
    "DCArray<Color>",
    "DCArray<DCArray<String>>",
    "DCArray<float>",
    "DCArray<Handle<AnimOrChore>>",
    "DCArray<Handle<AudioData>>",
    "DCArray<Handle<SoundData>>",
    "DCArray<Handle<Chore>>",
    "DCArray<Handle<D3DMesh>>",
    "DCArray<Handle<PropertySet>>",
    "DCArray<Handle<Rules>>",
    "DCArray<Handle<Scene>>",
    "DCArray<Handle<Z6Texture>>",
    "DCArray<HandleLock<Scene>>",
    "DCArray<int>",
    "DCArray<String>",
    "DCArray<Vector3>",
    "DCArray<DlgNodeInstanceSequence::ElemInstanceData>",
    "DCArray<DlgNodeInstanceParallel::ElemInstanceData>",
    "DCArray<Transform>",
    "DCArray<SkeletonPoseValue::ValueEntry>",
    "DCArray<SkeletonPoseValue::BoneEntry>",
    "DCArray<SkeletonPoseValue::Sample>",
    "DCArray<KeyframedValue<Z6VertexBufferSample<Z6NormalSampleData,Z6HeapAllocator>>::Sample>",
    "DCArray<KeyframedValue<Handle<Chore>>::Sample>",
    "DArray<unsigned int>",
    "DCArray<DlgNodeExchange::Entry>",
    "DCArray<LogicGroup>",
    "DCArray<InputMapper::EventMapping>",
    "DCArray<SaveGame::AgentInfo>",
    "DCArray<Ptr<Note::Entry>>",
    "DCArray<Z6EffectBinaryDataCg::Pass>",
    "DCArray<Z6EffectBinaryDataCg::SamplerState>",
    "DCArray<Z6EffectBinaryDataCg::ParameterLocation>",
    "DCArray<Z6EffectBinaryDataCg::ParameterOffsets>",
    "Map<String,bool,less<String>>",
    "Map<String,int,less<String>>",
    "Map<String,float,less<String>>",
    "Map<String,String,less<String>>",
    "Map<String,Vector3,less<String>>",
    "Map<String,DCArray<String>,less<String>>",
    "Map<String,StyleGuideRef,less<String>>",
    "Map<Symbol,Symbol,less<Symbol>>",
    "Map<int,LanguageResource,less<int>>",
    "Map<DlgObjID,int,DlgObjIDLess>",
    "Set<String,less<String>>",
    "Set<int,less<int>>",
    "Map<Symbol,bool,less<Symbol>>",
    "Map<Symbol,int,less<Symbol>>",
    "Map<String,Rule*,less<String>>",
    "Map<String,LogicGroup::LogicItem,less<String>>",
    "Map<String,NoteCategory,less<String>>",
    "Map<int,Ptr<Note>,less<int>>",
    "Handle<ActorAgentMapper>",
    "Handle<Animation>",
    "Handle<AnimOrChore>",
    "Handle<AudioData>",
    "Handle<BlendMode>",
    "Handle<Chore>",
    "Handle<D3DMesh>",
    "Handle<DialogResource>",
    "Handle<Dlg>",
    "Handle<Font>",
    "Handle<InputMapper>",
    "Handle<LanguageDatabase>",
    "Handle<LanguageResource>",
    "Handle<PropertySet>",
    "Handle<Rule>",
    "Handle<Rules>",
    "Handle<SaveGame>",
    "Handle<Scene>",
    "Handle<Skeleton>",
    "Handle<SoundData>",
    "Handle<StyleGuide>",
    "Handle<StyleGuideRef>",
    "Handle<Z6EffectBinary>",
    "Handle<Z6Texture>",
    "Handle<VoiceData>",
    "Handle<WalkBoxes>",
    "HandleLock<Animation>",
    "HandleLock<Scene>",
    "HandleLock<PropertySet>",
    "HandleLock<Skeleton>",
    "HandleLock<LanguageResource>",
    "HandleLock<LanguageRes>",
};

// Looks the names up in list order. A name without a registered description is left out silently,
// so a misspelt entry means one type fewer is read, not an error.
std::vector<MetaClassDescription*> Instances()
{
    std::vector<MetaClassDescription*> types;
    for (const char* name : kInstanceNames)
        if (MetaClassDescription* type = MetaClassDescription::FindByTypeName(String(name)))
            types.push_back(type);
    return types;
}

} // namespace

// The fuzzer calls this once per input. The same bytes go to each type in turn, so one input tries
// all of them independently.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both statics are set up in the first call only, and in this order: the lookup by name has to
    // come after the start-up, not before it.
    static ObjCacheMgr* cache = fuzz_support::StartReading<kEngineTopLibrary>();
    static const std::vector<MetaClassDescription*> sTypes = Instances();
    (void)cache;
    // 65536 bytes are still read, 65537 are not. Each input is parsed once per type, so the cost
    // of a long one is multiplied by the length of the list.
    if (size > (1u << 16))
        return 0;
    for (MetaClassDescription* type : sTypes) {
        // The object is made by its description, as its C++ type is not known here; one that
        // cannot be made leaves nothing to delete.
        void* object = type->New();
        if (!object)
            continue;
        // A new stream for each type, so each reads from the first byte and not from where the
        // type before it stopped.
        MetaStreamMemory in(data, size);
        // Every outcome but eMetaOp_Fail counts as read. After a failure the object may be half
        // filled, so it is not written, only deleted.
        if (PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &in) !=
            eMetaOp_Fail) {
            // The same operation now writes, to a stream that starts without data. The output is
            // compared with nothing and goes away with the block; running the write code on what
            // was read is the point.
            MetaStreamMemory out;
            PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &out);
        }
        // Reached after a failed read too, so destroying a partly read object is exercised as well
        // and no object outlives its turn.
        type->Delete(object);
    }
    return 0;
}

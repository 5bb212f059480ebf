// Operation 20 of the animation: the members through the default, then the
// size block of values that AnimationReader reads and WriteValues writes.
#include <vector>

#include "animation/resource/Animation.h"
#include "animation/resource/AnimationReader.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/AnimationValueSerializeContext.h"
#include "core/console/ConsoleBase.h"
#include "filesys/FileInterface.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

void SerializeSymbol(MetaStream& stream, Symbol& symbol)
{
    PerformMetaOperation(&symbol, GetMetaClassDescription<Symbol>(), nullptr, eMetaOpSerialize,
                         &::MetaOperation_Serialize, &stream);
}

// The text after the last separator of a stream's name.
String BareFileName(const String& name)
{
    const char* text = name.c_str();
    const char* start = text;
    for (const char* c = text; *c; ++c)
        if (*c == '/' || *c == '\\')
            start = c + 1;
    return String(start);
}

// Replaces 4 bytes already written at position (from Tell), as a size
// block's end does; the write goes on where it was.
void OverwriteWord(MetaStream& stream, int position, uint32_t value)
{
    FileInterface* file = stream.GetFile();
    if (!file)
        return;
    const int end = int(file->GetPosition());
    file->Seek(position, 0);
    file->Write(&value, 4);
    file->Seek(end, 0);
}

// Always the current layout, complete, so that whatever the engine writes
// reads back: the key-data size the values count as they write (what their
// reads will take from the arena), one type entry per run of values of one
// type (file order is value order), every value through its own Serialize,
// the flag words and the plain names.
bool WriteValues(Animation& animation, MetaStream& stream)
{
    struct Run {
        MetaClassDescription* mpType;
        uint16_t mCount;
    };
    std::vector<AnimationValueInterfaceBase*> values;
    std::vector<Run> runs;
    for (Ptr<AnimationValueInterfaceBase>& value : animation.mValues) {
        if (!value)
            continue;
        MetaClassDescription* type = value->GetMetaClassDescription();
        if (runs.empty() || runs.back().mpType != type || runs.back().mCount == UINT16_MAX)
            runs.push_back({type, 0});
        ++runs.back().mCount;
        values.push_back(value.get());
    }

    stream.BeginBlock();
    uint32_t count = uint32_t(values.size());
    uint32_t keyDataSize = 0;
    uint32_t typeCount = uint32_t(runs.size());
    stream.WriteData(&count, 4);
    const int keyDataSizeAt = stream.Tell();
    stream.WriteData(&keyDataSize, 4);
    stream.WriteData(&typeCount, 4);
    for (Run& run : runs) {
        Symbol type = run.mpType->GetTypeSymbol();
        uint16_t parameter = 0;
        SerializeSymbol(stream, type);
        stream.WriteData(&run.mCount, 2);
        stream.WriteData(&parameter, 2);
    }
    bool ok = true;
    AnimationValueSerializeContext context;
    context.mpStream = &stream;
    for (AnimationValueInterfaceBase* value : values) {
        if (value->Serialize(&context, 0) == eMetaOp_Fail && ok) {
            ConsolePrintf(0, nullptr, "Animation \"%s\": a value of the type %s could not be written\n",
                          stream.GetFileName().c_str(), value->GetMetaClassDescription()->GetTypeName().c_str());
            ok = false;
        }
    }
    if (context.mArenaUsed > 0)
        OverwriteWord(stream, keyDataSizeAt, uint32_t(context.mArenaUsed));
    for (AnimationValueInterfaceBase* value : values)
        stream.WriteData(&value->mFlags, 4);
    uint16_t codedNameBytes = 0;
    stream.WriteData(&codedNameBytes, 2);
    for (AnimationValueInterfaceBase* value : values)
        SerializeSymbol(stream, value->mName);
    stream.EndBlock();
    return ok && !stream.HasFailed();
}

} // namespace

MetaOpResult Animation::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* animation = static_cast<Animation*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!animation || !stream)
        return eMetaOp_Fail;
    if (stream->IsWriting()) {
        animation->mVersion = kCurrentVersion;
        ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, stream);
        if (!WriteValues(*animation, *stream)) {
            stream->SetFailed();
            return eMetaOp_Fail;
        }
        return stream->HasFailed() ? eMetaOp_Fail : eMetaOp_Succeed;
    }

    const MetaOpResult members = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, stream);
    if (members == eMetaOp_Fail || stream->HasFailed()) {
        // A failed version check has said why; a cut file has not.
        if (members != eMetaOp_Fail)
            AnimationReader(*animation, *stream).Refuse("the file ends inside the animation's members");
        stream->SetFailed();
        animation->ClearValues();
        return eMetaOp_Fail;
    }
    if (!AnimationReader(*animation, *stream).Read())
        return eMetaOp_Fail;
    if (animation->mName == Symbol())
        animation->mName = Symbol(BareFileName(stream->GetFileName()));
    return eMetaOp_Succeed;
}

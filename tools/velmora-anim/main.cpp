// velmora-anim: writes ".anm" files from a small text description (see
// Authoring/AnimationText.h) through the engine's writer, and prints their
// values and keys back.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "animation/resource/Animation.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/keyframes/KeyframedValueInterface.h"
#include "Authoring/AnimationText.h"
#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStream.h"
#include "resource/Handle.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eAnimation>;

// Follows the same steps as tool_support::WriteDescribed. The engine comes first so that its
// libraries are installed before the animation is made and outlast it. A description that does not
// build returns before the writer is called, so the output is left alone.
std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    Engine engine(outPath);
    Animation animation;
    std::string error;
    if (!BuildAnimationFromText(text, animation, error))
        return descriptionPath + ": " + error;
    if (!MetaStream::WriteObjectFile(engine.EnginePath(), &animation, GetMetaClassDescription<Animation>()))
        return "cannot write \"" + outPath + "\"";
    return std::string();
}

// A key's value as its type's text, where the type has one.
std::string KeyValueText(KeyframedValueInterface& curve, int index)
{
    void* value = curve.GetSampleValue(index);
    MetaClassDescription* sampleType = curve.GetSampleType();
    // The sample's type describes its "mValue" member, and that member's type knows how to turn
    // the value into text. If either is missing, valueType stays null and the test below returns
    // "-" without trying the conversion.
    MetaMemberDescription* member = sampleType ? sampleType->FindMember("mValue") : nullptr;
    MetaClassDescription* valueType = member ? member->GetMemberTypeDescription() : nullptr;
    String text;
    if (!value || !valueType ||
        PerformMetaOperation(value, valueType, nullptr, eMetaOpToString, &MetaOperation_ToString, &text) !=
            eMetaOp_Succeed)
        return "-";
    // The returned std::string copies the characters before `text` is destroyed.
    return text.c_str();
}

// Names are stored as their Symbols only, so they print as the key.
std::string Print(const std::string& path)
{
    Engine engine(path);
    // Declared after the engine, so it is released before the engine deletes its cache.
    const Handle<Animation> handle{String(engine.mName.c_str())};
    Animation* animation = handle.GetObject();
    if (!animation)
        return "\"" + path + "\" is not a readable animation";
    std::printf("name\t%016" PRIx64 "\nversion\t%d\nflags\t0x%x\nlength\t%g\nvalues\t%d\n", animation->mName.mCrc64,
                int(animation->mVersion), unsigned(animation->mFlags.mFlags), double(animation->mLength),
                animation->mValues.GetSize());
    MetaClassDescription* curveBase = GetMetaClassDescription<KeyframedValueInterface>();
    for (int i = 0; i < animation->mValues.GetSize(); ++i) {
        AnimationValueInterfaceBase* value = animation->mValues[i].get();
        MetaClassDescription* type = value->GetMetaClassDescription();
        // With null arrays the call serves only for its count, which sizes the arrays for the
        // second call.
        const int keys = value->GetKeys(nullptr, nullptr, nullptr);
        std::printf("value\t%d\t%016" PRIx64 "\tkind\t%d\tflags\t0x%x\ttype\t%s\tkeys\t%d\n", i, value->mName.mCrc64,
                    value->GetValueKind(), unsigned(value->mFlags), type->GetTypeName().c_str(), keys);
        // The value's own type description finds the curve part of the object, starting from the
        // object's address. A null result means the value is no keyframed curve, so it gets its
        // "value" line but no "key" lines.
        auto* curve =
            static_cast<KeyframedValueInterface*>(type->CastToBaseClass(value->GetObjectAddress(), curveBase));
        if (!curve || keys <= 0)
            continue;
        // GetKeys is given no array size, so both vectors must hold `keys` entries before the
        // call. With 3 keys, each has 3 entries and the loop prints indices 0 to 2.
        std::vector<float> times(size_t(keys), 0.0f);
        std::vector<int> modes(size_t(keys), 0);
        value->GetKeys(times.data(), modes.data(), nullptr);
        for (int k = 0; k < keys; ++k)
            std::printf("  key\t%g\t%d\t%s\n", double(times[size_t(k)]), modes[size_t(k)],
                        KeyValueText(*curve, k).c_str());
    }
    return std::string();
}

// Run calls Write for "write" with two paths and Print for "print" with one; "anm" only completes
// the usage line and is not checked against the paths.
constexpr tool_support::DescriptionTool kTool{"velmora-anim", "anm", &Write, &Print};

} // namespace

int main(int argc, char** argv)
{
    return kTool.Run(argc, argv);
}

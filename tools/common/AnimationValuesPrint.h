#pragma once

// How the tools print the values of an animation (an ".anm" file's, or a
// chore resource's control curves): one line per value, then one per key.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "animation/resource/Animation.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/keyframes/KeyframedValueInterface.h"
#include "meta/MetaOperations.h"

namespace tool_support {

// A key's value as its type's text, where the type has one.
inline std::string KeyValueText(KeyframedValueInterface& curve, int index)
{
    void* value = curve.GetSampleValue(index);
    MetaClassDescription* sampleType = curve.GetSampleType();
    MetaMemberDescription* member = sampleType ? sampleType->FindMember("mValue") : nullptr;
    MetaClassDescription* valueType = member ? member->GetMemberTypeDescription() : nullptr;
    String text;
    if (!value || !valueType ||
        PerformMetaOperation(value, valueType, nullptr, eMetaOpToString, &MetaOperation_ToString, &text) !=
            eMetaOp_Succeed)
        return "-";
    return text.c_str();
}

// Names are stored as their Symbols only, so they print as the key. Each
// line starts with `indent`.
inline void PrintAnimationValues(const Animation& animation, const char* indent)
{
    MetaClassDescription* curveBase = GetMetaClassDescription<KeyframedValueInterface>();
    for (int i = 0; i < animation.mValues.GetSize(); ++i) {
        AnimationValueInterfaceBase* value = animation.mValues[i].get();
        MetaClassDescription* type = value->GetMetaClassDescription();
        const int keys = value->GetKeys(nullptr, nullptr, nullptr);
        std::printf("%svalue\t%d\t%016" PRIx64 "\tkind\t%d\tflags\t0x%x\ttype\t%s\tkeys\t%d\n", indent, i,
                    value->mName.mCrc64, value->GetValueKind(), unsigned(value->mFlags), type->GetTypeName().c_str(),
                    keys);
        auto* curve =
            static_cast<KeyframedValueInterface*>(type->CastToBaseClass(value->GetObjectAddress(), curveBase));
        if (!curve || keys <= 0)
            continue;
        std::vector<float> times(size_t(keys), 0.0f);
        std::vector<int> modes(size_t(keys), 0);
        value->GetKeys(times.data(), modes.data(), nullptr);
        for (int k = 0; k < keys; ++k)
            std::printf("%s  key\t%g\t%d\t%s\n", indent, double(times[size_t(k)]), modes[size_t(k)],
                        KeyValueText(*curve, k).c_str());
    }
}

} // namespace tool_support

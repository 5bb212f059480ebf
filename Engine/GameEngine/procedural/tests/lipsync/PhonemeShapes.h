#pragma once

#include <utility>
#include <vector>

#include "animation/resource/Animation.h"
#include "animvalues/tests/support/KeyframeTestCurves.h"
#include "core/text/Symbol.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "resource/ObjCacheMgr.h"

// The mouth shapes and phoneme tables the lip-sync tests put in the cache.
namespace lipsync_test {

// A shape of 0.5 s whose one value, "jaw", holds `jaw`.
inline void AddJawShape(ObjCacheMgr& cache, const char* name, float jaw)
{
    auto* shape = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
    shape->mLength = 0.5f;
    auto* value = new KeyframedValue<float>(animvalues_test::MakeCurve<float>({{0.0f, jaw}}));
    value->mName = Symbol("jaw");
    shape->mValues.Add(Ptr<AnimationValueInterfaceBase>(value));
    cache.AddObject<Animation>(String(name), shape);
}

// A table naming a shape for each phoneme.
inline void AddPhonemeTable(ObjCacheMgr& cache, const char* name,
                            const std::vector<std::pair<Symbol, const char*>>& shapes)
{
    auto* table = static_cast<PhonemeTable*>(GetMetaClassDescription<PhonemeTable>()->New());
    for (const auto& [phoneme, shape] : shapes)
        table->SetAnimation(phoneme, Handle<Animation>(String(shape)));
    cache.AddObject<PhonemeTable>(String(name), table);
}

} // namespace lipsync_test

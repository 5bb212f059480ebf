#include "media/sound/SoundReverbPreset.h"

#include <cstddef>

#include "meta/CoreTypeDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"

// One int member and no operations; created and constructed as 0.
MetaClassDescription* SoundReverbPreset::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sPreset;
    d->mLifecycle = MetaLifecycleZeroWord::For<SoundReverbPreset>();
    d->AddMember(&sPreset, "mPreset", offsetof(SoundReverbPreset, mPreset), 0, &GetMetaClassDescription<int>);
    return d;
}

#include <new>

#include "containers/SArray.h"
#include "meta/ContainerDescriptions.h"
#include "meta/Long32.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "render/states/Z6RenderStateBlock.h"

namespace {

// The three words are stored as an SArray<unsigned long,3>: the same bytes.
using StoredWords = SArray<ULong32, 3>;
static_assert(sizeof(StoredWords) == sizeof(Z6RenderStateBlock::mData));

// A block made through its description is the engine's default block, as the
// passes of an effect start with.
struct RenderStateBlockLifecycle {
    static void* New()
    {
        void* memory = Heap::Alloc(sizeof(Z6RenderStateBlock));
        return memory ? new (memory) Z6RenderStateBlock(Z6RenderStateBlock::MakeDefault()) : nullptr;
    }
    static void Construct(void* address)
    {
        if (address)
            new (address) Z6RenderStateBlock(Z6RenderStateBlock::MakeDefault());
    }

    static constexpr MetaLifecycleTable kTable = {&New,
                                                  &MetaLifecyclePlainDelete,
                                                  &Construct,
                                                  &MetaLifecyclePlain<Z6RenderStateBlock>::CopyConstruct,
                                                  &MetaLifecyclePlain<Z6RenderStateBlock>::Destroy,
                                                  nullptr};
};

} // namespace

MetaClassDescription* Z6RenderStateBlock::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sData;
    d->mLifecycle = &RenderStateBlockLifecycle::kTable;
    d->AddMember(&sData, "mData", MetaMemberOffset(&Z6RenderStateBlock::mData), 0,
                 &GetMetaClassDescription<StoredWords>);
    return d;
}

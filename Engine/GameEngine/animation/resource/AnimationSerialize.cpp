#include "animation/resource/Animation.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"

MetaOpResult Animation::MetaOperation_Serialize(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_NotImplemented;
}

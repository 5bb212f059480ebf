/*
 * Builds the reflection data of the capture settings and of their compressor enum. The settings
 * name the enum's description as a function to call, not as a finished object. The enum and member
 * records are static because the descriptions are handed their addresses and outlive these calls.
 */
#include "typedesc/movie/MovieCaptureInfo.h"

#include <iterator>

MetaClassDescription* MovieCaptureInfo::EnumCompressorType::DescribeMetaClass(MetaClassDescription* d)
{
    static constexpr const char* kNames[] = {"Uncompressed", "CVID", "IV32", "MSVC", "IV50"};
    // Pairs with kNames by position, so both lists must change together: index 2 ties "IV32" to
    // eIV32, which is 3.
    static constexpr int32_t kValues[] = {eUncompressed, eCVID, eIV32, eMSVC, eIV50};
    static MetaEnumDescription sNames[std::size(kNames)];
    EnumWrapperDescriber<EnumCompressorType>::Describe(d, sNames, kNames, kValues, int(std::size(kNames)));
    return d;
}

namespace {

// Operation 4 of the capture settings: nothing to do, and it says so.
MetaOpResult MetaOperation_Four(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace

MetaClassDescription* MovieCaptureInfo::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaOperationDescription sFour;
    static MetaMemberDescription sFPS;
    static MetaMemberDescription sCType;
    d->mLifecycle = &MetaLifecycle<MovieCaptureInfo>::kTable;
    d->InstallSpecializedOperation(&sFour, eMetaOpFour, &MetaOperation_Four);
    d->AddMember(&sFPS, "mFPS", MetaMemberOffset(&MovieCaptureInfo::mFPS), 0, &GetMetaClassDescription<int>);
    d->AddMember(&sCType, "mCType", MetaMemberOffset(&MovieCaptureInfo::mCType), 0,
                 &GetMetaClassDescription<EnumCompressorType>);
    return d;
}

/*
 * Describes the blend modes to the meta system as pairs of name and value.
 */
#include "renderobjects/mesh/BlendMode.h"

#include <iterator>

namespace {

constexpr const char* kNames[] = {
    "Default",  "Normal",           "Alpha",     "Alpha Alpha Test", "Alpha Test", "Inverse Alpha Test", "Add",
    "Multiply", "Inverse Multiply", "Alpha Add", "Alpha Subtract"};
// Matched to kNames by index, so "Alpha Test" is 3; the assert checks the lengths, not the order.
constexpr int32_t kValues[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
static_assert(std::size(kNames) == std::size(kValues));

} // namespace

MetaClassDescription* BlendMode::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaEnumDescription sNames[std::size(kNames)];
    EnumWrapperDescriber<BlendMode>::Describe(d, sNames, kNames, kValues, int(std::size(kNames)));
    return d;
}

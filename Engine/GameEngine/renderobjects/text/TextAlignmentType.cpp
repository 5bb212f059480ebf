/*
 * Turns alignment names into the bit values a text object uses and describes the type to the
 * reflection system. Text arriving through the from-string operation goes to FromString, which
 * looks it up in one table and stores the matching value. The operation reports success whether or
 * not the name was found, so a caller that needs to know must use FromString directly.
 */
#include "renderobjects/text/TextAlignmentType.h"

#include <cstring>
#include <iterator>

#include "core/console/ConsoleBase.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"

namespace {

// The order in which text is compared.
const struct {
    const char* mName;
    int32_t mValue;
} kNames[] = {
    {"Centered", TextAlignmentType::eCentered},
    {"Left Justified", TextAlignmentType::eLeftJustified},
    {"Right Justified", TextAlignmentType::eRightJustified},
    {"Top", TextAlignmentType::eTop},
    {"Middle", TextAlignmentType::eMiddle},
    {"Bottom", TextAlignmentType::eBottom},
    {"None", TextAlignmentType::eNone},
};

// An unknown name is reported, not refused: the value simply stays.
MetaOpResult AlignmentFromString(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // A null object or text is passed over without a console line and still counts as success.
    if (object && userData)
        static_cast<TextAlignmentType*>(object)->FromString(static_cast<const String*>(userData)->c_str());
    return eMetaOp_Succeed;
}

MetaOpResult DoNothing(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace

bool TextAlignmentType::FromString(const char* text)
{
    // The comparison is exact, including case and spaces: "Left Justified" stores 0x1, while "left
    // justified" reaches the console line below. `text` must not be null.
    for (const auto& entry : kNames) {
        if (std::strcmp(text, entry.mName) == 0) {
            mAlignmentType = entry.mValue;
            return true;
        }
    }
    ConsolePrintf(0, nullptr, "Attempt to set unknown text alignment type \"%s\"\n", text);
    return false;
}

MetaClassDescription* TextAlignmentType::DescribeMetaClass(MetaClassDescription* description)
{
    // Static because the description is handed their addresses, which must outlast this call.
    // Another operation needs another slot in the array.
    static MetaOperationDescription sOperations[3];
    static MetaMemberDescription sType;
    description->mLifecycle = &MetaLifecyclePlain<TextAlignmentType>::kTable;
    // Operations 4 and 34 have nothing to do for a value holder and say so.
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpFour, &DoNothing);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpThirtyFour, &DoNothing);
    description->InstallSpecializedOperation(&sOperations[2], eMetaOpFromString, &AlignmentFromString);
    description->AddMember(&sType, "mAlignmentType", MetaMemberOffset(&TextAlignmentType::mAlignmentType), 0,
                           &GetMetaClassDescription<int>);
    return description;
}

/*
 * Serializes a flag telling whether a tool property set follows in the stream. Writing stores '0'
 * and no set. Reading accepts two forms of the flag and, if it is set, reads the property set
 * through its own type and discards it, which leaves the stream just behind it for the next value.
 * The preference key at the end is a separate shared constant.
 */
#include "meta/ToolProps.h"

#include <cstddef>

#include "core/console/ConsoleBase.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/seams/PropertySetSeam.h"

namespace {

// The tools' properties are a property set, a type of the library above:
// read one into a scratch object of that type and drop it.
bool SkipStoredPropertySet(MetaStream& stream)
{
    MetaClassDescription* type = PropertySetSeam::Get().GetPropertySetDescription();
    void* scratch = type ? type->New() : nullptr;
    if (!scratch) {
        ConsolePrintf(0, nullptr, "(\"%s\") Cannot read the tool properties stored in the stream.\n",
                      stream.GetFileName().c_str());
        // Without the type there is no way to tell where the set ends. Marking the stream failed
        // keeps the set's bytes from being taken for the next value.
        stream.SetFailed();
        return false;
    }
    const MetaOpResult result =
        PerformMetaOperation(scratch, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream);
    // The scratch object is deleted before the result is judged, so a failed read releases it too.
    type->Delete(scratch);
    return result != eMetaOp_Fail;
}

} // namespace

MetaOpResult ToolProps::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData)
{
    auto* props = static_cast<ToolProps*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!props || !stream)
        return eMetaOp_Fail;
    if (stream->IsWriting()) {
        // Writing also changes the object: the flag is cleared to agree with the '0' stored, as no
        // set is kept that could be written.
        props->mbHasProps = false;
        const char c = '0';
        stream->WriteData(&c, 1);
        return eMetaOp_Succeed;
    }
    unsigned char bytes[4] = {};
    if (stream->ReadData(bytes, 1) != 1)
        return eMetaOp_Fail;
    // The characters are 0x30 and 0x31, while a 32-bit 0 or 1 starts with byte 0 or 1 in either
    // byte order, so the first byte tells the two forms apart.
    if (bytes[0] == '0' || bytes[0] == '1') {
        props->mbHasProps = bytes[0] == '1';
    } else {
        // An older writer stored the flag as a 32-bit integer.
        if (stream->ReadData(bytes + 1, 3) != 3)
            return eMetaOp_Fail;
        // Joining the bytes with OR asks only whether the integer is nonzero, so byte order does
        // not matter: 01 00 00 00 and 00 00 00 01 both give true.
        props->mbHasProps = (bytes[0] | bytes[1] | bytes[2] | bytes[3]) != 0;
    }
    if (props->mbHasProps && !SkipStoredPropertySet(*stream))
        return eMetaOp_Fail;
    return eMetaOp_Succeed;
}

MetaClassDescription* ToolProps::DescribeMetaClass(MetaClassDescription* d)
{
    // Static, because the description refers to these records after this function returns.
    static MetaOperationDescription sSerialize;
    static MetaMemberDescription sHasProps;
    d->mFlags |= eMetaClass_NoSizeBlock | 0x400000;
    d->mLifecycle = &MetaLifecycle<ToolProps>::kTable;
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &ToolProps::MetaOperation_Serialize);
    d->AddMember(&sHasProps, "mbHasProps", offsetof(ToolProps, mbHasProps), 0, &GetMetaClassDescription<bool>);
    return d;
}

const String& GetToolDatabasePrefKeyName()
{
    // Built on the first call; later calls return a reference to the same String.
    static const String name("SQL Use Only Local Database");
    return name;
}

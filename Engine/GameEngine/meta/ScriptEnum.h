#pragma once

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"

// A script enumeration value: held as its current name. Scripts define the
// types at run time ("ScriptEnum:" + a name), each with its own list of
// allowed names on the member "mCurValue"; every such type shares the
// operations below.
struct ScriptEnum {
    String mCurValue;

    // Equivalence, to-string and from-string of the value's text.
    static constexpr int kOperationCount = 3;
    // Equivalence (9): both texts equal byte for byte, case included.
    static MetaOpResult MetaOperation_Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData);
    // ToString (23): a copy of the text into the String given.
    static MetaOpResult MetaOperation_ToString(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                               void* pUserData);
    // FromString (10): the text becomes a copy of the String given, whether
    // or not the type lists it.
    static MetaOpResult MetaOperation_FromString(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                 void* pUserData);
    // Installs the shared operations on `description`, in `records`
    // (kOperationCount of them), which must live as long as the description:
    // records are linked into one description's list and cannot be shared.
    static void InstallOperations(MetaClassDescription* description, MetaOperationDescription* records);
    // The lifecycle every ScriptEnum type uses.
    static const MetaLifecycleTable& GetLifecycle();

    // "ScriptEnum" itself, the value type of animated enumerations: the one
    // member "mCurValue" and the shared operations, no names listed.
    static const char* GetMetaTypeName() { return "ScriptEnum"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

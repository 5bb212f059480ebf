#include "core/text/DebugString.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/text/TextBuffer.h"
#include "meta/AsyncFileResultDescription.h"
#include "meta/BinaryBuffer.h"
#include "meta/ContainerElement.h"
#include "meta/ContainerRegistrations.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/DateStamp.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaScalarOperations.h"
#include "meta/ToolProps.h"

// The reflection's floor: the scalar operations, then the descriptions of the
// common types. It is what the libraries' own type registrations and their
// tests build on; the engine's start-up pass (registration/) describes these
// and every other registered type in its own order.
void RegisterMetaTypes()
{
    RegisterScalarSerialize();
    RegisterScalarToString();
    RegisterScalarFromString();
    RegisterScalarEquivalence();
    RegisterScalarComparisons();
    RegisterScalarObjectState();
    RegisterSigned64Operations();

    GetMetaClassDescription<bool>();
    GetMetaClassDescription<char>();
    GetMetaClassDescription<unsigned char>();
    GetMetaClassDescription<short>();
    GetMetaClassDescription<unsigned short>();
    GetMetaClassDescription<int>();
    GetMetaClassDescription<unsigned int>();
    GetMetaClassDescription<Long32>();
    GetMetaClassDescription<ULong32>();
    GetMetaClassDescription<int64_t>();
    GetMetaClassDescription<uint64_t>();
    GetMetaClassDescription<float>();
    GetMetaClassDescription<double>();
    GetMetaClassDescription<String>();
    GetMetaClassDescription<DebugString>();
    GetMetaClassDescription<Symbol>();
    GetMetaClassDescription<Flags>();
    GetMetaClassDescription<BinaryBuffer>();
    GetMetaClassDescription<DateStamp>();
    GetMetaClassDescription<ToolProps>();
    GetMetaClassDescription<void*>();
    GetMetaClassDescription<Vector2>();
    GetMetaClassDescription<Vector3>();
    GetMetaClassDescription<Quaternion>();
    GetMetaClassDescription<Polar>();
    GetMetaClassDescription<Color>();
    GetMetaClassDescription<Transform>();
    GetMetaClassDescription<Sphere>();
    GetMetaClassDescription<Rect>();
    GetMetaClassDescription<TRect<float>>();
    GetMetaClassDescription<UID::Generator>();
    GetMetaClassDescription<UID::Owner>();
    GetMetaClassDescription<PerfCounter>();
    GetMetaClassDescription<PerfCounter*>();
    GetMetaClassDescription<PerfCounter::ChildCallInfo>();
    GetMetaClassDescription<TextBuffer::Line>();
    MetaTypeOf<TextBuffer::Line>::Install();
    // File requests hand their callbacks the result with its description.
    GetMetaClassDescription<AsyncFileResult>();
    MetaTypeOf<AsyncFileResult>::Install();
    RegisterContainerDescriptions();
}

#include "core/object/UID.h"

#include "core/console/ConsoleBase.h"
#include "core/seams/MetaTypeSeam.h"

namespace UID {

int Generator::NextUniqueID(bool advance)
{
    // A next id below 1 can only come from a damaged save; it would hand out
    // the invalid id, so it wraps like the end of the range.
    if (miNextUniqueID == kWrapAt || miNextUniqueID < 1) {
        ConsolePrintf(0, nullptr, "Wrapping unique ID generator around to beginning...\n");
        miNextUniqueID = 1;
    }
    int id = miNextUniqueID;
    if (advance)
        ++miNextUniqueID;
    return id;
}

MetaClassDescription* Generator::GetMetaClassDescription() const
{
    return MetaTypeSeam<Generator>::Get().GetDescription();
}

MetaClassDescription* Owner::GetMetaClassDescription() const
{
    return MetaTypeSeam<Owner>::Get().GetDescription();
}

} // namespace UID

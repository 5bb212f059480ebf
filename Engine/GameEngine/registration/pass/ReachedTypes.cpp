/*
 * Completes the set of registered types by repeated passes over the global list of descriptions.
 * Each pass asks the descriptions not yet visited for their member, element and key types; the
 * answers are dropped, since asking is what builds and links a missing one.
 */
#include "registration/pass/ReachedTypes.h"

#include <unordered_set>
#include <vector>

#include "containers/ContainerInterface.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"

namespace {

// The element and key types of a container, which only an object answers.
void DescribeContainerTypes(MetaClassDescription* d)
{
    MetaMemberDescription* base = d->FindMember(String("Baseclass_ContainerInterface"));
    void* object = base ? d->New() : nullptr;
    if (!object)
        return;
    // The offset leads from the start of the new object to its ContainerInterface part, which need
    // not come first.
    auto* container = reinterpret_cast<ContainerInterface*>(static_cast<char*>(object) + base->mOffset);
    container->GetContainerDataClassDescription();
    if (container->IsKeyed())
        container->GetContainerKeyClassDescription();
    d->Delete(object);
}

} // namespace

void RegisterReachedTypes()
{
    std::unordered_set<MetaClassDescription*> visited;
    for (;;) {
        // Collected before any getter runs, because the getters add to the list walked here.
        std::vector<MetaClassDescription*> pending;
        for (MetaClassDescription* d = MetaClassDescription::GetFirstDescription(); d; d = d->mNext) {
            if (!visited.count(d))
                pending.push_back(d);
        }
        if (pending.empty())
            return;
        for (MetaClassDescription* d : pending) {
            visited.insert(d);
            for (MetaMemberDescription* m = d->mFirstMember; m; m = m->mNext)
                m->GetMemberTypeDescription();
            if (d->mFlags & eMetaClass_Container)
                DescribeContainerTypes(d);
        }
    }
}

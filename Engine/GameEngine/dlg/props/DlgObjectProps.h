#pragma once

#include "containers/Set.h"
#include "dlg/localization/LanguageResProxy.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "resource/Ptr.h"

// Up to three property sets of a node or a child: user (kind 1), production
// (kind 2) and a third (kind 4), each made on first request and owned here.
// Each kind is also its bit in mFlags. A set without keys of its own is left
// out of the stored form, but writing never drops it from the object.
class DlgObjectProps {
public:
    enum PropsKind : int { eUserProps = 1, eProductionProps = 2, eLangProps = 4 };
    static constexpr int kKinds[3] = {eUserProps, eProductionProps, eLangProps};

    DlgObjectProps() = default;
    // Copies the keys of the other's sets into sets of its own.
    DlgObjectProps(const DlgObjectProps& other);
    DlgObjectProps& operator=(const DlgObjectProps& other);
    ~DlgObjectProps();

    bool HasProps(int kind) const;
    // The kind's set, made on first request. A value that is no kind gets one
    // process-wide fallback set that every object shares (with a console line
    // each time, since writes through it reach every other such caller).
    Ptr<PropertySet> GetProps(int kind);
    // The kind's set when it exists, else null (nothing is made).
    PropertySet* FindProps(int kind) const;
    void DeleteProps(int kind);
    void DeleteAllProps();
    // Drops the kind's set when it has no keys of its own.
    void PruneProps(int kind);
    void CopyFrom(const DlgObjectProps& source, bool clearFirst);
    // Removes the kind's local keys whose value is a LanguageResProxy; runs
    // the set's pending key callbacks when something went and notify is set.
    void RemoveLanguageKeys(int kind, bool notify);
    void RemoveAllLanguageKeys(bool notify);
    // Every LanguageResProxy value the kind's set sees, its parents' included
    // (the nearest value of each key).
    void CollectLanguageResources(int kind, Set<Ptr<LanguageResProxy>>& out);
    void CollectAllLanguageResources(Set<Ptr<LanguageResProxy>>& out);

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_ObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DlgObjectProps"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<PropertySet> mpUserProps;
    Ptr<PropertySet> mpProductionProps;
    Ptr<PropertySet> mpLangProps;
    Flags mFlags;

private:
    Ptr<PropertySet>* Slot(int kind);
};

#pragma once

#include <cstdint>

#include "acting/overrides/ActingOverridablePropOwner.h"
#include "acting/palettes/ActingPaletteClass.h"
#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/object/UID.h"
#include "core/text/String.h"
#include "meta/Flags.h"
#include "resource/Ptr.h"

// The acting repertoire of one actor (a ".style" file): its palette classes
// (moods) in order, one of them the default, whether the actor makes look-ats,
// and the guide-level overrides every class inherits from. The guide owns its
// classes (the array's pointers count nothing) and hands out their ids.
// Main thread only.
class StyleGuide : public UID::Generator, public ActingOverridablePropOwner {
public:
    // Bit 0 of mFlags: the classes follow the members (the current form).
    static constexpr uint32_t kClassesFollow = 0x1;
    // The name of the class that holds what a user adds by hand.
    static constexpr const char* kUserPaletteClassName = "__uSeR_pAl_cLaSS___";

    // Declares the override keys and seeds them from the engine preferences
    // when there are any.
    StyleGuide();
    StyleGuide(const StyleGuide& other);
    StyleGuide& operator=(const StyleGuide& other);
    ~StyleGuide() override;

    // ---- lookups (null when none) ----
    // A class's own name first (ignoring case), then the alternate names.
    ActingPaletteClass* FindPaletteClass(const String& name) const;
    ActingPaletteClass* FindPaletteClassByUID(int id) const;
    ActingPaletteClass* GetDefaultPaletteClass() const;
    int GetPaletteClassCount() const { return mPaletteClassPtrs.GetSize(); }
    ActingPaletteClass* GetPaletteClass(int index) const;

    // ---- editing ----
    // A new class with the next id below the guide's overrides; the default
    // when `makeDefaultIfFirst` and it is the only one. Null when the array
    // cannot grow.
    ActingPaletteClass* AddPaletteClass(bool makeDefaultIfFirst);
    // Removes every class with the id; removing the default names a new one.
    void RemovePaletteClass(int id);
    void ClearPaletteClasses();
    // False, and nothing changes, when no class has the id.
    bool SetDefaultPaletteClass(int id);
    ActingPaletteClass* GetUserPaletteClass();
    // Copies the guide into `target`: overrides, classes (ids kept), the
    // generator, the default class and the look-at switch.
    void CopyTo(StyleGuide& target) const;
    // Writes the guide as "undo_N_NAME" in the "Undo" folder of the user
    // location, N counting the guide's undo files. `name` must be one plain
    // file name (no separator, not "." or ".."); false when it is not or the
    // file cannot be written.
    bool WriteUndoFile(const String& name);
    // Sets the guide-level overrides from `prefs` (searching their parents),
    // the built-in default for each key they lack; all the defaults when
    // `prefs` is null. A new guide does this when the engine has preferences.
    void SeedOverrides(PropertySet* prefs);
    // Puts the animation names of every group and resource into `names`.
    void CollectResourceNames(Set<String>& names) const;

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription* pClassDescription,
                                                             MetaMemberDescription* pContextDescription,
                                                             void* pUserData);
    // Operation 37: the names of the resources the guide refers to, into the
    // Set<String> pUserData points to.
    static MetaOpResult MetaOperation_CollectResourceNames(void* pObj, MetaClassDescription* pClassDescription,
                                                           MetaMemberDescription* pContextDescription, void* pUserData);

    static const char* GetMetaTypeName() { return "StyleGuide"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int32_t mDefPaletteClassID = -1;
    bool mbGeneratesLookAts = true;
    DCArray<Ptr<ActingPaletteClass>> mPaletteClassPtrs;
    Flags mFlags;
    // The older form's classes by value; empty after every load.
    DCArray<ActingPaletteClass> mPaletteClasses;
    // The older form's default class by index; -1 after every load.
    int32_t mDefPaletteClassIndex = -1;

private:
    // A guide with no override keys, for measuring the layout: describing
    // the type builds no other description.
    struct LayoutProbe {};
    explicit StyleGuide(LayoutProbe) {}

    friend class StyleGuideReader;

    int mUndoCount = 0;
};

/*
 * Builds, edits, searches, copies and saves one actor's set of palette classes. The guide owns the
 * classes through plain pointers in an array, so adding, removing and clearing pair each array
 * change with a new or delete. Classes are tied together by id rather than position: the default
 * is kept as an id and looked up on each request, and copies keep their ids. Each class added gets
 * the guide's override set as its parent, which is how values seeded there reach the classes.
 */
#include "acting/guides/StyleGuide.h"

#include <string_view>

#include "acting/ActingConsole.h"
#include "acting/overrides/ActingOverrideKeys.h"
#include "core/console/ConsoleBase.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"

namespace {

// The value the preferences give the key (searching their parents), else
// `fallback`; a value of another type counts as absent.
template <class T>
T Preference(PropertySet* prefs, const char* key, const T& fallback)
{
    T value = fallback;
    // Returns `fallback` itself when the lookup fails, whatever the call left in `value`.
    return prefs && prefs->GetKeyValue<T>(Symbol(key), value, 1) ? value : fallback;
}

// One plain file name: no separator of either kind, no "..", nothing empty.
bool IsPlainFileName(std::string_view name)
{
    // The explicit length of 3 puts the zero byte into the set of refused characters; without it
    // the set would end after the backslash. ".." is refused anywhere, so "a..b" fails too.
    return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name != ".";
}

} // namespace

StyleGuide::StyleGuide()
{
    DeclareKeys();
    // Without preferences the keys stay declared but get no values here.
    if (PropertySet* prefs = GameEngine::GetPrefsHandle().GetObject())
        SeedOverrides(prefs);
}

// The override base starts out default-built and CopyTo fills it. mFlags is copied separately
// because CopyTo leaves it out; the undo count of the new guide starts at 0.
StyleGuide::StyleGuide(const StyleGuide& other) : UID::Generator(other), ActingOverridablePropOwner()
{
    other.CopyTo(*this);
    mFlags = other.mFlags;
}

StyleGuide& StyleGuide::operator=(const StyleGuide& other)
{
    if (this != &other) {
        other.CopyTo(*this);
        mFlags = other.mFlags;
    }
    return *this;
}

// The array's pointers count no references, so the classes have to be deleted here.
StyleGuide::~StyleGuide()
{
    ClearPaletteClasses();
}

// Five values go through the owner's setters; the two ranges are written by key into the guide's
// own override set. Each key falls back by itself, so preferences that hold only a fade time still
// leave priority at 30.
void StyleGuide::SeedOverrides(PropertySet* prefs)
{
    const TRange<float> unit{1.0f, 1.0f};
    EnumeTangentModes blending;
    blending.mVal = 4;
    SetFadeTime(Preference<float>(prefs, "Auto-acted Animation Fade Time Default", 0.25f));
    SetPreDelay(Preference<float>(prefs, "Auto-acted Animation Pre-delay Default", 0.0f));
    SetPostDelay(Preference<float>(prefs, "Auto-acted Animation Post-delay Default", 0.0f));
    SetPriority(Preference<int>(prefs, "Auto-acted Animation Priority Default", 30));
    SetBlending(Preference<EnumeTangentModes>(prefs, "Auto-acted Animation Blending Default", blending));
    PropertySet& own = EnsureOverrides();
    own.SetKeyValue<TRange<float>>(ActingOverrideKeys::kScaleRange,
                                   Preference<TRange<float>>(prefs, "Auto-acted Animation Scale Range Default", unit),
                                   true);
    own.SetKeyValue<TRange<float>>(
        ActingOverrideKeys::kContributionRange,
        Preference<TRange<float>>(prefs, "Auto-acted Contribution Scale Range Default", unit), true);
}

ActingPaletteClass* StyleGuide::GetPaletteClass(int index) const
{
    return index >= 0 && index < mPaletteClassPtrs.GetSize() ? mPaletteClassPtrs[index].get() : nullptr;
}

// Two passes, so that an own name beats an alternate name wherever it stands. If class 0 has the
// alternate "sad" and class 1 is named "Sad", looking up "SAD" gives class 1. Within a pass the
// first match wins.
ActingPaletteClass* StyleGuide::FindPaletteClass(const String& name) const
{
    for (const Ptr<ActingPaletteClass>& paletteClass : mPaletteClassPtrs)
        if (paletteClass->mName.IsEqualNoCase(name))
            return paletteClass.get();
    for (const Ptr<ActingPaletteClass>& paletteClass : mPaletteClassPtrs)
        for (const String& alternate : paletteClass->mAlternateNames)
            if (alternate.IsEqualNoCase(name))
                return paletteClass.get();
    return nullptr;
}

ActingPaletteClass* StyleGuide::FindPaletteClassByUID(int id) const
{
    for (const Ptr<ActingPaletteClass>& paletteClass : mPaletteClassPtrs)
        if (paletteClass->miUniqueID == id)
            return paletteClass.get();
    return nullptr;
}

// Null when the stored id matches no class, as after ClearPaletteClasses, which leaves the id as
// it was.
ActingPaletteClass* StyleGuide::GetDefaultPaletteClass() const
{
    return FindPaletteClassByUID(mDefPaletteClassID);
}

ActingPaletteClass* StyleGuide::AddPaletteClass(bool makeDefaultIfFirst)
{
    auto* paletteClass = new ActingPaletteClass;
    if (!mPaletteClassPtrs.Add(Ptr<ActingPaletteClass>(paletteClass), 4)) {
        // The array did not take the pointer, so nothing else would free the class.
        delete paletteClass;
        return nullptr;
    }
    // The id is drawn only once the array holds the class, so a failed add uses none up.
    paletteClass->miUniqueID = NextUniqueID(true);
    paletteClass->SetParent(GetOverridesHandle());
    // The new class is already counted, so a size of 1 means it is the first.
    if (makeDefaultIfFirst && mPaletteClassPtrs.GetSize() == 1)
        mDefPaletteClassID = paletteClass->miUniqueID;
    return paletteClass;
}

void StyleGuide::RemovePaletteClass(int id)
{
    String removedDefault;
    bool wasDefault = false;
    // Runs backwards so that removing element i does not shift the elements still to be visited.
    for (int i = mPaletteClassPtrs.GetSize() - 1; i >= 0; --i) {
        ActingPaletteClass* paletteClass = mPaletteClassPtrs[i].get();
        if (paletteClass->miUniqueID != id)
            continue;
        if (id == mDefPaletteClassID) {
            wasDefault = true;
            // Copied now because the warning below is written after the class is deleted.
            removedDefault = paletteClass->mName;
        }
        mPaletteClassPtrs.RemoveElement(i);
        // Removing the array element does not free the class; the pointer was kept above for this.
        delete paletteClass;
    }
    if (!wasDefault)
        return;
    ActingPaletteClass* first = GetPaletteClass(0);
    // The first class left takes over: with ids 3, 5, 7 and default 3, removing 3 makes 5 the
    // default. With no class left the id is -1.
    mDefPaletteClassID = first ? first->miUniqueID : -1;
    if (ConsoleBase* console = ActingConsole()) {
        *console << "Warning, removing default palette class " << ActingQuoted(removedDefault).c_str()
                 << " in style guide.";
        if (first)
            *console << "  Setting new default palette class to " << ActingQuoted(first->mName).c_str() << "\n";
        else
            *console << "  No palette classes remain, no default specified for this style guide\n";
    }
}

void StyleGuide::ClearPaletteClasses()
{
    // The pointers dangle from here until Clear, so nothing may use the array in between.
    for (Ptr<ActingPaletteClass>& paletteClass : mPaletteClassPtrs)
        delete paletteClass.get();
    mPaletteClassPtrs.Clear();
}

bool StyleGuide::SetDefaultPaletteClass(int id)
{
    if (!FindPaletteClassByUID(id))
        return false;
    mDefPaletteClassID = id;
    return true;
}

// Finds the class or makes it on first use. Passing false keeps it from becoming the default even
// in an empty guide. Null when the array cannot grow.
ActingPaletteClass* StyleGuide::GetUserPaletteClass()
{
    if (ActingPaletteClass* found = FindPaletteClass(kUserPaletteClassName))
        return found;
    ActingPaletteClass* added = AddPaletteClass(false);
    if (added)
        added->mName = kUserPaletteClassName;
    return added;
}

void StyleGuide::CopyTo(StyleGuide& target) const
{
    // Copying onto itself would delete the very classes about to be read.
    if (this == &target)
        return;
    CopyOverridesTo(target, Handle<PropertySet>());
    target.ClearPaletteClasses();
    for (const Ptr<ActingPaletteClass>& paletteClass : mPaletteClassPtrs) {
        ActingPaletteClass* copy = target.AddPaletteClass(false);
        if (!copy)
            break;
        paletteClass->CopyTo(*copy, target, target.GetOverridesHandle());
        // Replaces the id AddPaletteClass just drew from the target's generator, so that ids
        // stored elsewhere, the default's included, name the same class in the copy.
        copy->miUniqueID = paletteClass->miUniqueID;
    }
    // Set after the loop, because adding the classes drew ids from the target's generator. From
    // here both guides hand out the same next id.
    target.miNextUniqueID = miNextUniqueID;
    target.mDefPaletteClassID = mDefPaletteClassID;
    target.mbGeneratesLookAts = mbGeneratesLookAts;
}

bool StyleGuide::WriteUndoFile(const String& name)
{
    if (!IsPlainFileName(std::string_view(name.data(), name.size()))) {
        if (ConsoleBase* console = ActingConsole())
            *console << "StyleGuide::WriteUndoFile: Warning, " << ActingQuoted(name).c_str()
                     << " is not a plain file name.  No undo file written.\n";
        return false;
    }
    // Counted before the folder is looked up, so a failed write uses up its number while a refused
    // name does not. The first file for "hero.style" is "undo_0_hero.style".
    const int count = mUndoCount++;
    FileSys_Directory* user =
        FileSysBase::GetRoot() ? FileSysBase::GetRoot()->GetLocation(FileSysBase::eUserLocation) : nullptr;
    FileSys_Directory* folder = user ? user->CreateSubdirectory("Undo") : nullptr;
    if (!folder)
        return false;
    const String path = folder->GetPath() + String::Format("undo_%d_", count) + name;
    return MetaStream::WriteObjectFile(path, this, ::GetMetaClassDescription<StyleGuide>());
}

void StyleGuide::CollectResourceNames(Set<String>& names) const
{
    for (const Ptr<ActingPaletteClass>& paletteClass : mPaletteClassPtrs) {
        for (Ptr<ActingPaletteGroup>& group : paletteClass->mPaletteGroupPtrs)
            group->ForEachDependentAnimation([&](AnimOrChore& animation) { names.insert(animation.GetName()); });
        for (Ptr<ActingPalette>& palette : paletteClass->mPalettePtrs)
            for (Ptr<ActingResource>& resource : palette->mResourcePtrs)
                names.insert(resource->GetResourceName());
    }
    // Animations and resources without a name put in an empty string; one removal at the end
    // covers them all, and also an empty name the caller's set already held.
    names.erase(String());
}

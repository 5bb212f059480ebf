#pragma once

#include "containers/DArray.h"
#include "containers/DCArray.h"
#include "dialog/elements/DialogElementKind.h"
#include "dialog/elements/DialogLine.h"
#include "dialog/localization/LanguageResourceProxy.h"
#include "dlg/notes/Note.h"
#include "dlg/notes/NoteCollection.h"
#include "render/textures/Z6Texture.h"

// What an item plays: its lines and notes in order, its chore, its scripts
// and its notes.
class DialogExchange : public DialogElementKind<DialogExchange> {
public:
    // A line (by its id in the resource) or a note (by its id in mNotes).
    struct ExchangeElem {
        enum : int { eLine = 1, eNote = 2 };

        static const char* GetMetaTypeName() { return "DialogExchange::ExchangeElem"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

        int mID = 0;
        int mType = 0;
    };

    // One line as chore generation works on it: the agent that speaks it,
    // the speaker's style guide (into a map the generation owns; may be
    // null) and the line's language-resource reference.
    struct LineInfo {
        String mAgentName;
        StyleGuideRef* mpStyleGuideRef = nullptr;
        LanguageResourceProxy* mpLangResProxy = nullptr;

        static const char* GetMetaTypeName() { return "DialogExchange::LineInfo"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    static constexpr const char* kDefaultProps = "Default_Dialog_Exchange.prop";

    explicit DialogExchange(DialogResource* owner = nullptr) : DialogElementKind(owner, eExchange) {}

    // ---- entries ----
    // Counts and indexes are of line entries only; notes are skipped.
    int GetNumLines() const;
    // Null when there is no such line.
    Ptr<DialogLine> GetLine(int index) const;
    // The ids of the entries of that kind, in order.
    void GetElemIDsOfType(int kind, DArray<int>& out) const;
    // Whether a line entry has that id.
    bool ContainsElementID(int id) const;
    bool ContainsLineID(int id) const { return ContainsElementID(id); }
    // A new line of the resource at the end; null without a resource.
    Ptr<DialogLine> AddLine();
    Ptr<DialogLine> AddLineCopy(const Ptr<DialogLine>& source);
    Ptr<Note> AddNote();
    // The index-th line's entry goes, and the line leaves the resource.
    void RemoveLineAt(int index);
    bool RemoveLastLine();
    bool RemoveLastNote();
    static bool ContainsAgent(const String& agent, const DCArray<LineInfo>& infos);
    // The key this exchange has in its resource's table (0 when none),
    // remembered.
    int UpdateCachedID();
    int GetCachedID() const { return mCachedID; }
    Handle<Chore>* GetChoreHandle() { return &mhChore; }

    // ---- the element ----
    // Removes the line entries' lines from the resource, the last first,
    // then drops every entry and note.
    void RemoveChildren() override;
    void SetParentLinks() override;
    // The display text's id (unless skipOwn) when the database holds it,
    // then (when recurse) each line's.
    void CollectLanguageResourceIDs(DCArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLanguageResourceRefs(Map<int, int>& counts, bool skipOwn, bool recurse) override;
    // The display text, else the first line's text, else empty.
    String GetName(bool refresh) override;
    void RefreshStyleGuides(void*, int, bool) override {}
    // The actor style map becomes this exchange's own references over the
    // inherited ones.
    void ApplyStyleOverrides(const Map<String, StyleGuideRef>& inherited) override;
    // True without a rule; else the rule's test.
    bool IsVisible() override;
    bool HasUIDs() override;
    // Everything but the texture; the lines are new copies, the notes copies
    // under the same ids.
    void CopyFrom(const DialogExchange& source);
    // The source's entries, as new lines and the same note ids, replace this
    // exchange's; then the source loses its lines and notes.
    void TakeEntriesFrom(DialogExchange& source);

    // ---- chore generation (DialogExchangeChore.cpp) ----
    // Rebuilds the chore from the lines: one agent per speaker, one voice
    // resource per line with words at its place on the timeline, each agent
    // bound to its actor. `overrides` (null: the actor style map) names
    // speakers' style guides. The chore is saved only when a line was
    // placed; with none it is left as it was.
    void GenerateChoreContents(const Map<String, StyleGuideRef>* overrides);
    // One info a line, action actors' lines left out: the speaker's agent
    // (the speaker itself, with a warning, when the actor map has none) and
    // style guide (from `overrides`, else `cache`, else loaded into `cache`).
    void CollectLineInfos(Map<String, StyleGuideRef>& overrides, Map<String, StyleGuideRef>& cache,
                          DCArray<LineInfo>& infos);
    // Each agent that speaks loses its actor binding and its voice resources.
    void PrepChoreAgents(DCArray<LineInfo>& infos);
    // The timeline; the number of lines placed.
    int PlaceLines(DCArray<LineInfo>& infos);
    void AutoActChoreAgents(DCArray<LineInfo>& infos);
    const Map<String, StyleGuideRef>& GetActorStyleMap() const { return mActorStyleMap; }

    static const char* GetMetaTypeName() { return "DialogExchange"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DArray<ExchangeElem> mElems;
    String mBranchLink;
    String mEnterScript;
    String mExitScript;
    LanguageResourceProxy mDispTextProxy;
    int mExitTrigger = 0;
    Handle<Chore> mhChore;
    Handle<Z6Texture> mhTexture;
    NoteCollection mNotes;

private:
    // Lower-case actor to the reference that applies here; not stored.
    Map<String, StyleGuideRef> mActorStyleMap;
    int mCachedID = -1;
};

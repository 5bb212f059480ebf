/*
 * Builds a Dlg, or the property maps of the dialog system's settings, from text statements. For a
 * Dlg, DlgDescription keeps the chain head and the node described last: opening a chain sets the
 * head and clears the node, and the nodes that follow are linked one behind the other. Objects are
 * found again through ids made from their words, so a choices or sequence node must be described
 * before the choices or elements naming it. Finish runs after the statements were accepted,
 * because chain types are settled on the linked whole. The settings need no such state and are
 * filled statement by statement.
 */
#include "velmora-dlg/DlgText.h"

#include <strings.h>

#include <cstdint>
#include <set>
#include <sstream>

#include "Authoring/TextNumbers.h"
#include "core/text/TextStatements.h"
#include "dlg/conditions/DlgCondition.h"
#include "dlg/kinds/DlgClassRegistry.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/kinds/DlgNodeChore.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/kinds/DlgNodeIdle.h"
#include "dlg/kinds/DlgNodeSequence.h"
#include "dlg/kinds/DlgNodeText.h"
#include "dlg/kinds/DlgNodeWait.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "dlg/notes/NoteCollection.h"
#include "dlg/props/DlgSystemSettings.h"
#include "dlg/resource/Dlg.h"
#include "dlg/resource/DlgFolder.h"

namespace {

// Exactly `count` words, nothing after them.
bool Words(std::istringstream& in, std::string* out, int count)
{
    // With a count of 0 this just checks that the line is empty. The caller's array must hold at
    // least count strings.
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]))
            return false;
    std::string extra;
    return !(in >> extra);
}

// The same word gives the same id, which is how a later statement can refer to an object by the
// word it was described with.
DlgObjID IdOf(const std::string& word)
{
    return DlgObjID(String(word.c_str()));
}

// Turns statements into linked nodes. The state of the current chain is read from two pointers: no
// mpHead means none was begun, mpHead without mpLast means one was begun but is empty, and both
// set means nodes can be appended.
class DlgDescription {
public:
    explicit DlgDescription(Dlg& dlg) : mDlg(dlg) {}

    bool Statement(const std::string& verb, std::istringstream& in)
    {
        std::string w[2];
        if (verb == "name") {
            std::getline(in >> std::ws, w[0]);
            while (!w[0].empty() && (w[0].back() == ' ' || w[0].back() == '\t' || w[0].back() == '\r'))
                w[0].pop_back();
            mDlg.mName = w[0].c_str();
            return !w[0].empty();
        }
        if (verb == "languagefiles" && Words(in, w, 0)) {
            mDlg.mFlags.Set(Dlg::eSharedLanguageDB);
            return true;
        }
        if (verb == "id" && Words(in, w, 1)) {
            mDlg.mDlgObjID = IdOf(w[0]);
            // Keeps Finish from deriving the id from the name, wherever in the text the two
            // statements stand.
            mbHasId = true;
            return true;
        }
        // Claim records the id as a side effect, so it stands last in these conditions: a
        // statement refused for another reason does not use up its id.
        if (verb == "folder" && Words(in, w, 2) && Claim(w[0])) {
            mpFolder = new DlgFolder;
            mpFolder->mDlgObjID = IdOf(w[0]);
            mpFolder->mName = Symbol(String(w[1].c_str()));
            mDlg.AddFolder(mpFolder);
            return true;
        }
        // A new chain begins only once the last one holds a node.
        const bool chainClosed = !mpHead || mpLast;
        // After "chain a" a directly following "chain b" is refused, since the first would be left
        // with a head that links to nothing.
        if (verb == "chain" && Words(in, w, 1) && mpFolder && chainClosed && Claim(w[0]))
            return Head<DlgFolderChild>(*mpFolder, w[0]);
        if (verb == "choice" && Words(in, w, 2) && chainClosed) {
            // The cast gives null both for an unknown id and for a node of another kind, and
            // either refuses the statement. The choices node must already have been added to the
            // dialog.
            auto* choices = dynamic_cast<DlgNodeChoices*>(mDlg.FindByID(IdOf(w[1])));
            return choices && Claim(w[0]) && Head<DlgChoice>(choices->mChoices, w[0]);
        }
        if (verb == "element" && Words(in, w, 2) && chainClosed) {
            auto* sequence = dynamic_cast<DlgNodeSequence*>(mDlg.FindByID(IdOf(w[1])));
            return sequence && Claim(w[0]) && Head<DlgNodeSequence::Element>(sequence->mElements, w[0]);
        }
        if (verb == "node" && Words(in, w, 2))
            return Node(w[0], w[1]);
        if (verb == "line" && Words(in, w, 1))
            return Line(w[0]);
        if (verb == "chore" && Words(in, w, 1))
            return SetChore(w[0]);
        if (verb == "input" && Words(in, w, 0))
            return AddInput();
        // Applies to the last node; a second "once" on the same node is refused as a repeat.
        if (verb == "once" && Words(in, w, 0) && mpLast && !mpLast->mVisCond.mbDiesOff) {
            mpLast->mVisCond.mbDiesOff = true;
            return true;
        }
        if (verb == "note" && Words(in, w, 1))
            return AddNote(w[0]);
        if (verb == "entry")
            return AddEntry(in);
        return false;
    }

    // The checks that need the whole description.
    bool Finish(std::string& error)
    {
        // An empty chain is otherwise noticed when the next one begins, so the last chain needs
        // this check of its own.
        if (mpHead && !mpLast) {
            error = "the last chain holds no node";
            return false;
        }
        // Done at the end so that name and id may come in either order. Without either statement
        // the dialog keeps the id it came with.
        if (!mbHasId && !mDlg.mName.empty())
            mDlg.mDlgObjID = DlgObjID(mDlg.mName);
        mDlg.RebuildParentTable();
        // As an editor places them: a node that fits any chain takes the
        // type of the chain it stands in.
        for (int i = 0; i < mDlg.GetNumNodes(); ++i) {
            // The type is looked up from the first node of the chain, so all nodes of a chain are
            // offered the same one. Where the chain tells no type the node is left alone, and
            // nothing here depends on whether a node accepts.
            DlgNode& node = *mDlg.GetNodeAt(i);
            const DlgNode* first = mDlg.FindChainFirstNode(node.GetID());
            const int type = first ? mDlg.DetermineChainContextType(first->GetID()) : int(DlgNodeLink::eUnspecified);
            if (type != DlgNodeLink::eUnspecified)
                node.TrySetChainContextType(type);
        }
        return true;
    }

private:
    // Each id names one object of the dialog.
    bool Claim(const std::string& word) { return mIds.insert(IdOf(word).GetID()).second; }

    // Creates the child through its class description, adds it to the set and makes it the current
    // head. Clearing mpLast is what makes the next node the first of this chain.
    template <class Child>
    bool Head(DlgChildSet& set, const std::string& id)
    {
        auto* child = static_cast<Child*>(::GetMetaClassDescription<Child>()->New());
        child->mDlgObjID = IdOf(id);
        set.AddChild(child);
        mpHead = child;
        mpLast = nullptr;
        return true;
    }

    bool Node(const std::string& keyword, const std::string& id)
    {
        // The keyword is turned into a node type and then into class information; a missing entry
        // or one without a factory refuses the statement, as does a node before any chain.
        const Ptr<DlgNodeClassInfo> info = GetNodeClassInfo(DlgGetNodeTypeFromName(String(keyword.c_str())));
        if (!info || !info->mpFactory || !mpHead || !Claim(id))
            return false;
        DlgNode* node = info->mpFactory->CreateNode().get();
        if (!node)
            return false;
        node->mDlgObjID = IdOf(id);
        node->mName = Symbol(String(id.c_str()));
        // Links run both ways. For a head c with nodes a and b, a points back to c and c links to
        // a; then a's next is b and b points back to a. Only a carries the first-of-chain flag.
        if (mpLast) {
            node->mPrev = DlgNodeLink(mpLast->GetID(), DlgNodeLink::eUnspecified);
            mpLast->mNext = DlgNodeLink(node->GetID(), DlgNodeLink::eUnspecified);
        } else {
            node->mPrev = DlgNodeLink(mpHead->GetID(), DlgNodeLink::eUnspecified);
            node->mFlags.Set(DlgNode::eFirstOfChildChain);
            mpHead->mLink = DlgNodeLink(node->GetID(), DlgNodeLink::eUnspecified);
        }
        // Added after its id is set, since later choice and element statements look the node up by
        // that id.
        mDlg.AddNode(node);
        mpLast = node;
        return true;
    }

    bool Line(const std::string& word)
    {
        uint32_t textId = 0;
        // Zero is refused because it marks a text node that has no line yet in the test below.
        if (!text_numbers::ParseInteger(word, textId) || textId == 0)
            return false;
        // An exchange takes any number of lines, and mEntries keeps their order among the notes.
        // Before the first node of a chain mpLast is null, both casts give null and the line is
        // refused.
        if (auto* exchange = dynamic_cast<DlgNodeExchange*>(mpLast)) {
            DlgLine& line = exchange->GetLines()->AddLine();
            line.mLangResProxy = LanguageResProxy(textId);
            exchange->mEntries.Add(DlgNodeExchange::Entry{line.miUniqueID, DlgNodeExchange::Entry::eLine});
            return true;
        }
        auto* text = dynamic_cast<DlgNodeText*>(mpLast);
        // A text node holds one line, so a second is refused rather than replacing the first.
        if (!text || text->mLangResProxy.mID.mValue != 0)
            return false;
        text->mLangResProxy = LanguageResProxy(textId);
        return true;
    }

    // The chore the last node (an exchange, a chore or an idle node) plays.
    bool SetChore(const std::string& name)
    {
        // In the three cases below a handle without object info counts as not set, so a second
        // chore statement for the same node is refused instead of overwriting the first.
        const Handle<Chore> chore{String(name.c_str())};
        if (auto* exchange = dynamic_cast<DlgNodeExchange*>(mpLast);
            exchange && !exchange->mhChore.GetHandleObjectInfo()) {
            exchange->mhChore = chore;
            return true;
        }
        if (auto* node = dynamic_cast<DlgNodeChore*>(mpLast); node && !node->mChore.GetHandleObjectInfo()) {
            node->mChore = chore;
            return true;
        }
        if (auto* idle = dynamic_cast<DlgNodeIdle*>(mpLast); idle && !idle->mhIdle.GetHandleObjectInfo()) {
            idle->mhIdle = chore;
            return true;
        }
        return false;
    }

    // An input condition on the choice begun last (before its chain's first
    // node: the player picks it) or on the last node, a wait node (it waits
    // for the input).
    bool AddInput()
    {
        // Created before it is known who takes it; the path on which neither a wait node nor a
        // choice does must delete it again.
        auto* input = static_cast<DlgCondition*>(::GetMetaClassDescription<DlgConditionInput>()->New());
        if (auto* wait = dynamic_cast<DlgNodeWait*>(mpLast)) {
            wait->AddCondition(input);
            return true;
        }
        auto* choice = dynamic_cast<DlgChoice*>(mpHead);
        // Once the chain has a node the choice is no longer addressed, so its input statement has
        // to come directly after the choice or after another input.
        if (choice && !mpLast) {
            choice->AddCondition(input);
            return true;
        }
        ::GetMetaClassDescription<DlgConditionInput>()->Delete(input);
        return false;
    }

    // A note of the last exchange, standing after its lines so far.
    bool AddNote(const std::string& name)
    {
        auto* exchange = dynamic_cast<DlgNodeExchange*>(mpLast);
        if (!exchange)
            return false;
        Ptr<Note> note;
        const int id = exchange->GetNotes()->AddNote(&note);
        note->mName = name.c_str();
        exchange->mEntries.Add(DlgNodeExchange::Entry{id, DlgNodeExchange::Entry::eNote});
        mpNote = note.get();
        // Remembered so that AddEntry can tell whether the note still belongs to the last node.
        mpNoteNode = mpLast;
        return true;
    }

    // AUTHOR SECONDS CATEGORY TEXT: an entry of the last note, stamped at
    // that Unix time so that a description always writes the same bytes.
    bool AddEntry(std::istringstream& in)
    {
        std::string author, seconds, category, text;
        // mpNote stays set when the description moves on, so the node is compared too: after a new
        // node or chain head, an entry is refused until that part has its own note.
        if (!mpNote || mpNoteNode != mpLast || !(in >> author >> seconds >> category))
            return false;
        std::getline(in >> std::ws, text);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
            text.pop_back();
        int64_t time = 0;
        // Checked before the entry takes an id from the note, so refused input uses none up.
        if (text.empty() || !text_numbers::ParseInteger(seconds, time) || time < 0)
            return false;
        Note::Entry entry;
        entry.miUniqueID = mpNote->NextUniqueID(true);
        entry.mAuthor = author.c_str();
        entry.mStamp.SetFromTime(time);
        entry.mCategory = category == "-" ? String() : String(category.c_str());
        entry.mText = text.c_str();
        mpNote->AddEntryCopy(entry);
        return true;
    }

    Dlg& mDlg;
    // The ids claimed so far by folders, chain heads and nodes together, so a node cannot reuse
    // the word of a folder either.
    std::set<uint64_t> mIds;
    Note* mpNote = nullptr;
    DlgNode* mpNoteNode = nullptr;
    DlgFolder* mpFolder = nullptr;
    DlgChainHead* mpHead = nullptr;
    DlgNode* mpLast = nullptr;
    bool mbHasId = false;
};

// "all", "nodes", "children" (any case, as the node keywords), a node
// keyword or a child kind's type id.
bool GroupCategory(const std::string& word, int& out)
{
    // The fixed words are tried first, then a number, then a node keyword. A number counts only
    // from 100 to 107, so a node kind has to be given by keyword: "100" passes and "99" is
    // refused.
    if (strcasecmp(word.c_str(), "all") == 0)
        out = DlgObjectPropsMap::eAllObjects;
    else if (strcasecmp(word.c_str(), "nodes") == 0)
        out = DlgObjectPropsMap::eAllNodes;
    else if (strcasecmp(word.c_str(), "children") == 0)
        out = DlgObjectPropsMap::eAllChildren;
    else if (text_numbers::ParseInteger(word, out))
        return out >= 100 && out <= 107;
    else
        out = DlgGetNodeTypeFromName(String(word.c_str()));
    // A word that is no node keyword ends up here as kDlgNoNodeType and is refused.
    return out != kDlgNoNodeType;
}

} // namespace

bool BuildDlgFromText(const std::string& text, Dlg& dlg, std::string& error)
{
    // Finish is reached only if the reading succeeded, so the error of a refused statement is not
    // overwritten by a later check.
    DlgDescription description(dlg);
    return ReadTextStatements(
               text,
               [&](const std::string& verb, std::istringstream& words) { return description.Statement(verb, words); },
               error) &&
           description.Finish(error);
}

bool BuildDlgSettingsFromText(const std::string& text, DlgSystemSettings& settings, std::string& error)
{
    // Both maps are emptied first, so the result depends on the text alone. If a statement is
    // refused, the groups added before it remain in the settings.
    settings.mPropsMapUser.Clear();
    settings.mPropsMapProduction.Clear();
    return ReadTextStatements(
        text,
        [&](const std::string& verb, std::istringstream& in) {
            std::string w[2];
            int category = 0;
            // The verb chooses the map: 1 for "user", 2 for "production"; 0 stands for any other
            // verb and refuses it.
            const int kind = verb == "user" ? 1 : verb == "production" ? 2 : 0;
            if (!kind || !Words(in, w, 2) || !GroupCategory(w[0], category))
                return false;
            // Reached only after the words and the category were accepted, so no half-filled group
            // is left behind. Naming a category twice adds two groups; they are not merged.
            const Ptr<DlgObjectPropsMap::GroupDefinition> group = settings.GetPropsMap(kind)->AddGroupDefinition();
            group->mGroupCat = category;
            group->mhProps = Handle<PropertySet>(String(w[1].c_str()));
            return true;
        },
        error);
}

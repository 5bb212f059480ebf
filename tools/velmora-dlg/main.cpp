// velmora-dlg: writes node-graph dialogs (".dlog"), classic dialog resources
// (".dlg") and the dialog system settings (".dss") from small text
// descriptions (see DlgText.h and DialogText.h) through the engine's writer,
// and prints each back as the engine loads it.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "dialog/resource/DialogResource.h"
#include "dlg/chains/DlgNodeChainContext.h"
#include "dlg/kinds/DlgKindTable.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/kinds/DlgNodeChore.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/kinds/DlgNodeIdle.h"
#include "dlg/kinds/DlgNodeText.h"
#include "dlg/props/DlgSystemSettings.h"
#include "dlg/resource/Dlg.h"
#include "dlg/resource/DlgFolder.h"
#include "dlg/rules/Rule.h"
#include "resource/Handle.h"
#include "velmora-dlg/DialogText.h"
#include "velmora-dlg/DlgText.h"

namespace {

// Shown when the argument count and verb match none of the accepted forms. It stays a single line
// with no line break, because the help text promises one line on stderr for a failure.
constexpr const char* kUsage = "usage: velmora-dlg write DESCRIPTION OUT.dlog|OUT.dlg | settings DESCRIPTION "
                               "OUT.dss | print FILE.dlog|FILE.dlg|FILE.dss | --help";

// Printed to stdout unchanged, so the layout here is the layout the user sees. As a raw string it
// ends at the first closing parenthesis directly followed by a double quote; wording added here
// must not contain that pair.
constexpr const char* kHelp = R"(velmora-dlg: node-graph dialogs and their settings from text.
  velmora-dlg write DESCRIPTION OUT.dlog     a dialog
  velmora-dlg write DESCRIPTION OUT.dlg      a classic dialog resource
  velmora-dlg settings DESCRIPTION OUT.dss   the dialog system settings
  velmora-dlg print FILE.dlog|FILE.dlg|FILE.dss
                                             the file as the engine loads it
The cipher key comes from VELMORA_KEY_FILE. One statement a line, '#' starts
a comment. A dialog:
  name TEXT              its resource name (default: the file's)
  id WORD                its own id (default: from its name)
  languagefiles          its lines are in per-language databases named after
                         it (NAME_LANGUAGE.landb), not in the dialog
  folder ID NAME         a folder of chains
  chain ID               an entry of the last folder; the nodes after it
                         form its chain
  choice ID CHOICES_ID   a choice of that choices node; the nodes after it
                         form its chain
  node KIND ID           a node of that kind (start, exchange, text, choices,
                         exit, jump, script, wait ...) at the end of the chain
                         begun last
  line N                 the last node (exchange or text) speaks text id N
  note NAME              the last node (an exchange) gets a note, standing
                         after its lines so far
  entry AUTHOR SECONDS CATEGORY TEXT
                         an entry of that note, stamped at that Unix time
                         (CATEGORY "-" for none)
Ids and names are kept as hashes: print shows the hashes. A classic dialog
resource (names run to the end of the line, N is a text id):
  dialog NAME            a top-level dialog
  branch NAME            a branch of the last dialog
  item NAME              an item of the last branch
  enter NAME, exit NAME  an item run on entering or leaving the last branch
  solo NAME              an item of its own
  exchange               an exchange of the last item
  line N                 a line of the last exchange
  note NAME, entry ...   a note of the last exchange and its entries, as above
  text NAME N            a free text
Elements get unique ids from 1 in the order described. Settings, one
group a line:
  user|production CATEGORY PROPS   CATEGORY: all, nodes, children, a node
                                   kind or a child type id (100 to 107)
A failure is one line on stderr and exit code 1.
)";

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eDialog>;

// Compares case-sensitively. The two dialog extensions can't be mistaken for each other: the last
// four characters of "x.dlog" are "dlog", which differs from ".dlg".
bool EndsWith(const std::string& text, const char* end)
{
    const size_t n = std::strlen(end);
    // The size test has to come first: for a text shorter than the ending, the unsigned
    // subtraction would wrap and compare() would throw for a position past the end.
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// A dialog is known by its file's name unless it names itself.
void NameAfterFile(Dlg& dlg, const std::string& fileName)
{
    // The name is filled in before the id, because a missing id is derived from whatever name
    // stands by then. A description with "name" but no "id" gets its id from that name; one with
    // "id" but no "name" keeps its id and takes only the name from the file.
    if (dlg.mName.empty())
        dlg.mName = fileName.c_str();
    if (dlg.GetID().IsNull())
        dlg.mDlgObjID = DlgObjID(dlg.mName);
}

// The builder handed to WriteDescribed. It registers the node kinds itself, since the text parser
// turns the KIND words of "node" statements into nodes and needs them registered beforehand.
bool BuildDlg(const std::string& text, Dlg& dlg, std::string& error)
{
    RegisterDlgKinds();
    return BuildDlgFromText(text, dlg, error);
}

// Loading names every rule after the file (as the cache names it, in lower
// case) and its element: written so, a file reads back and writes the same.
void NameRulesAfterFile(DialogResource& resource, const std::string& fileName)
{
    String name(fileName.c_str());
    name.ToLower();
    // The name must be set before NameRules() runs: that call takes no argument, so the resource
    // itself is where it can find the file's name.
    resource.mName = name;
    resource.NameRules();
}

// The output extension alone picks the format, and with it the text grammar, the builder and the
// naming step. An empty string means success, anything else is the message to report. With another
// extension it returns before anything is built or written.
std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    if (EndsWith(outPath, ".dlg"))
        return tool_support::WriteDescribed<Engine, DialogResource>(&BuildDialogResourceFromText, descriptionPath, text,
                                                                    outPath, &NameRulesAfterFile);
    if (!EndsWith(outPath, ".dlog"))
        return "a dialog is written to a \".dlog\" or \".dlg\" file";
    // NameAfterFile is passed along as the step that completes the built dialog with the output
    // file's name, as NameRulesAfterFile does for a classic resource.
    return tool_support::WriteDescribed<Engine, Dlg>(&BuildDlg, descriptionPath, text, outPath, &NameAfterFile);
}

// Same contract as Write(): an empty result is success. No naming step is passed, since nothing in
// the settings is filled in from the file's name.
std::string WriteSettings(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    if (!EndsWith(outPath, ".dss"))
        return "settings are written to a \".dss\" file";
    return tool_support::WriteDescribed<Engine, DlgSystemSettings>(&BuildDlgSettingsFromText, descriptionPath, text,
                                                                   outPath);
}

// A null id prints as "-", so a missing link stands out from a real hash in the output.
std::string Hex(const DlgObjID& id)
{
    if (id.IsNull())
        return "-";
    // The longest result is "0x", 16 digits and the terminator, 19 bytes in all. Padding to 16
    // digits keeps ids equal in width: 0x1f prints as 0x000000000000001f.
    char text[24];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, id.GetID());
    return text;
}

// Goes through DlgObjID so that hashed names and ids share one format, including the "-" for a
// null value.
std::string Hex(Symbol symbol)
{
    return Hex(DlgObjID(symbol.mCrc64));
}

// Serves both a folder's chains and a choices node's choices, as both are child sets. "first" is
// the id of the node the child links to, where its chain begins; match it against the ids on the
// "node" lines to follow the chain.
void PrintChildren(const char* label, const DlgChildSet& set)
{
    for (int i = 0; i < set.GetNumChildren(); ++i) {
        const Ptr<DlgChild> child = set.GetChild(i);
        // Not every child need carry conditions, hence the cast. A child that is no condition set
        // prints 0, the same as one whose set is empty.
        const auto* conditions = dynamic_cast<const DlgConditionSet*>(child.get());
        std::printf("  %s\t%d\tid\t%s\tfirst\t%s\tconditions\t%d\n", label, i, Hex(child->GetID()).c_str(),
                    Hex(child->mLink.GetID()).c_str(), conditions ? conditions->GetNumConditions() : 0);
    }
}

// Shared by the exchange nodes of a node-graph dialog and the exchanges of a classic resource.
void PrintNotes(const NoteCollection& notes)
{
    for (const auto& [id, note] : notes.mNotes) {
        // A slot without a note is skipped, so the lines printed can be fewer than the slots in
        // the map.
        if (!note)
            continue;
        std::printf("  note\t%d\tname\t%s\tentries\t%d\n", id, note->mName.c_str(), note->mEntries.GetSize());
        for (const Ptr<Note::Entry>& entry : note->mEntries) {
            // The stamp is widened to long long to match %lld whatever the platform's time type
            // is.
            std::printf("    entry\t%d\tauthor\t%s\tstamp\t%lld\tcategory\t%s\ttext\t%s\n", entry->miUniqueID,
                        entry->mAuthor.c_str(), static_cast<long long>(entry->mStamp.ToTime()),
                        entry->mCategory.empty() ? "-" : entry->mCategory.c_str(), entry->mText.c_str());
        }
    }
}

// Prints the members common to all nodes on one line, then indented lines for what the node's kind
// adds. The casts are tried in order and the first match wins; a kind with no branch here prints
// just the common part. A new kind with content of its own needs a branch to show it.
void PrintNode(int index, DlgNode& node)
{
    std::printf("node\t%d\t%s\tid\t%s\tname\t%s\tprev\t%s\tnext\t%s\tflags\t0x%x\tchaintype\t%d\n", index,
                node.GetMetaClassDescription()->mTypeName, Hex(node.GetID()).c_str(), Hex(node.mName).c_str(),
                Hex(node.mPrev.GetID()).c_str(), Hex(node.mNext.GetID()).c_str(), unsigned(node.mFlags.mFlags),
                int(node.mChainContextTypeID));
    if (node.mVisCond.mbDiesOff)
        std::printf("  once\n");
    if (auto* exchange = dynamic_cast<DlgNodeExchange*>(&node)) {
        for (const DlgNodeExchange::Entry& entry : exchange->mEntries) {
            const DlgLine* line = entry.mType == DlgNodeExchange::Entry::eLine && exchange->HasLines()
                                      ? exchange->GetLines()->GetLine(entry.mID)
                                      : nullptr;
            std::printf("  entry\t%d\ttype\t%d\ttext\t%u\n", int(entry.mID), int(entry.mType),
                        line ? unsigned(line->mLangResProxy.mID.mValue) : 0u);
        }
        if (exchange->HasNotes())
            PrintNotes(*exchange->GetNotes());
        // The chore of an exchange is optional and gets no line when unset, whereas a chore or
        // idle node prints "-" in that case.
        if (!exchange->mhChore.GetObjectName().empty())
            std::printf("  chore\t%s\n", exchange->mhChore.GetObjectName().c_str());
    } else if (auto* chore = dynamic_cast<DlgNodeChore*>(&node)) {
        std::printf("  chore\t%s\n",
                    chore->mChore.GetObjectName().empty() ? "-" : chore->mChore.GetObjectName().c_str());
    } else if (auto* idle = dynamic_cast<DlgNodeIdle*>(&node)) {
        std::printf("  idle\tslot\t%d\tchore\t%s\n", int(idle->mIdleSlot),
                    idle->mhIdle.GetObjectName().empty() ? "-" : idle->mhIdle.GetObjectName().c_str());
    } else if (auto* text = dynamic_cast<DlgNodeText*>(&node)) {
        std::printf("  text\t%u\n", unsigned(text->mLangResProxy.mID.mValue));
    } else if (auto* choices = dynamic_cast<DlgNodeChoices*>(&node)) {
        PrintChildren("choice", choices->mChoices);
    }
}

// Each folder entry's chain, as the chain contexts judge it.
void PrintChains(const Handle<Dlg>& handle, Dlg& dlg)
{
    // The contexts have to be registered before the loop asks for a chain's type and looks up the
    // context for it.
    DlgNodeChainContext::RegisterContexts();
    for (int f = 0; f < dlg.GetNumFolders(); ++f) {
        const Ptr<DlgFolder> folder = dlg.GetFolderAt(f);
        for (int i = 0; i < folder->GetNumChildren(); ++i) {
            const DlgObjID first = folder->GetChild(i)->mLink.GetID();
            // The type is worked out afresh from the chain's first node. The "chaintype" on a node
            // line is the value stored in that node, so the two can be compared.
            const int type = DlgNodeChainContext::GetChainContextTypeID(handle, first);
            DlgNodeChainContext* context = DlgNodeChainContext::GetContext(type);
            // A type without a context prints valid 0; the null test must stay ahead of the
            // ValidateChain() call.
            std::printf("chain\t%s\ttype\t%d\tvalid\t%d\n", Hex(first).c_str(), type,
                        int(context && context->ValidateChain(handle, first)));
        }
    }
}

// Loads the dialog through a handle on the name the engine object derived for the file. A null
// object becomes the returned error message, and nothing has been printed by then.
std::string PrintDlg(Engine& engine, const std::string& path)
{
    // Must precede handle.GetObject(), so that the node kinds are known when the dialog's nodes
    // are loaded.
    RegisterDlgKinds();
    const Handle<Dlg> handle{String(engine.mName.c_str())};
    Dlg* dlg = handle.GetObject();
    if (!dlg)
        return "\"" + path + "\" is not a readable dialog";
    std::printf("name\t%s\nid\t%s\nversion\t%d\nflags\t0x%x\n", dlg->mName.c_str(), Hex(dlg->GetID()).c_str(),
                int(dlg->mVersion), unsigned(dlg->mFlags.mFlags));
    std::printf("folders\t%d\n", dlg->GetNumFolders());
    for (int f = 0; f < dlg->GetNumFolders(); ++f) {
        const Ptr<DlgFolder> folder = dlg->GetFolderAt(f);
        std::printf("folder\t%d\tid\t%s\tname\t%s\n", f, Hex(folder->GetID()).c_str(), Hex(folder->mName).c_str());
        PrintChildren("chain", *folder);
    }
    std::printf("nodes\t%d\n", dlg->GetNumNodes());
    for (int i = 0; i < dlg->GetNumNodes(); ++i)
        PrintNode(i, *dlg->GetNodeAt(i));
    // Runs last and needs the handle as well as the object, since the chain contexts take the
    // handle to reach the nodes.
    PrintChains(handle, *dlg);
    return std::string();
}

// The label tells the two maps apart in the output. The category is printed as its stored number,
// not as the word used in the description.
void PrintGroups(const char* kind, const DlgObjectPropsMap& map)
{
    for (int i = 0; i < map.GetNumGroups(); ++i) {
        const DlgObjectPropsMap::GroupDefinition* group = map.GetGroup(i);
        std::printf("%s\t%d\tcategory\t%d\tversion\t%d\tprops\t%s\n", kind, int(group->miUniqueID),
                    int(group->mGroupCat), int(group->mVer),
                    group->mhProps.GetObjectName().empty() ? "-" : group->mhProps.GetObjectName().c_str());
    }
}

std::string PrintSettings(Engine& engine, const std::string& path)
{
    // No kinds are registered here, unlike in PrintDlg(): the settings are printed from their two
    // group maps and no nodes are visited.
    const Handle<DlgSystemSettings> handle{String(engine.mName.c_str())};
    const DlgSystemSettings* settings = handle.GetObject();
    if (!settings)
        return "\"" + path + "\" is not a readable settings file";
    std::printf("user\t%d\n", settings->mPropsMapUser.GetNumGroups());
    PrintGroups("user", settings->mPropsMapUser);
    std::printf("production\t%d\n", settings->mPropsMapProduction.GetNumGroups());
    PrintGroups("production", settings->mPropsMapProduction);
    return std::string();
}

// Returns a pointer into the given string, so it is valid only as long as that string. Passing a
// temporary, such as the result of a call, works inside the printf arguments because the temporary
// lives until the end of that full expression; don't store the result.
const char* Or(const String& text)
{
    return text.empty() ? "-" : text.c_str();
}

// What every element carries besides its identity: one line of the base
// members, one a style-guide reference, one for the rule.
void PrintBaseMembers(const DialogBase& element)
{
    std::printf("  base\tdescription\t%s\tdepends\t%s\tbackground\t%s\ttask\t%u\tflags\t0x%x\n",
                Or(element.mDescriptiveName), Or(element.mDependentVisBranch),
                Or(element.mhBackgroundChore.GetObjectName()), element.mTaskID, unsigned(element.mFlags.mFlags));
    // A null list means the element has no style-guide references, and no "style" line appears.
    if (const DCArray<StyleGuideRef>* references = element.GetStyleGuides()) {
        for (const StyleGuideRef& reference : *references) {
            // The line is left open here: the loop below adds one 0 or 1 column per palette, then
            // the newline closes it.
            std::printf("  style\t%s\tclass\t%d\tgroup\t%d\toverridden\t%d\tused",
                        Or(reference.mhStyleGuide.GetObjectName()), int(reference.mPaletteClassUID),
                        int(reference.mPaletteClassGroupUID), int(reference.mOverridden));
            for (bool used : reference.mPalettesUsed)
                std::printf("\t%d", int(used));
            std::printf("\n");
        }
    }
    // The rule is optional. Only the names of its conditions are listed, not their values.
    if (element.mpRule) {
        std::printf("  rule\tname\t%s\tconditions", Or(element.mpRule->mName));
        for (const auto& [name, item] : element.mpRule->mConditions.mItems)
            std::printf("\t%s", name.c_str());
        std::printf("\n");
    }
}

// Appends to a line already begun and does not end it, so several lists can share one line and the
// caller must print the newline. Ids 4 and 7 under "items" give a tab, "items", a tab, 4, a tab,
// 7; an empty list leaves the label alone.
void PrintIds(const char* label, const DArray<int>& ids)
{
    std::printf("\t%s", label);
    for (int id : ids)
        std::printf("\t%d", id);
}

// Opens an element's line without ending it. Callers append their own columns and a newline before
// calling PrintBaseMembers(), which starts new lines. Exchanges and lines pass an empty name and
// so show "-".
void PrintBase(const char* kind, int id, const DialogBase& element, const String& name)
{
    std::printf("%s\t%d\tuid\t%u\tparent\t%u\tname\t%s", kind, id, element.mUID, element.mParentUID,
                name.empty() ? "-" : name.c_str());
}

// The table is indexed by the mode's number, so its order is significant and the bound 7 must
// change along with its length. Mode 5 gives "shuffle_die_off"; -1 or 7 falls outside and gives
// "?" instead of reading past the table.
const char* PlaybackModeName(int mode)
{
    static constexpr const char* kNames[] = {"sequential_looping",
                                             "sequential_repeat_final",
                                             "sequential_die_off",
                                             "shuffle_repeat_all",
                                             "shuffle_repeat_final",
                                             "shuffle_die_off",
                                             "first_then_shuffle_repeat_remaining"};
    return mode >= 0 && mode < 7 ? kNames[mode] : "?";
}

// Prints the resource's own members, then one section per element type. The sections are flat: a
// dialog lists branch ids, a branch item ids, an item exchange ids and an exchange line ids, and
// each id is found again in its type's section.
std::string PrintDialogResource(Engine& engine, const std::string& path)
{
    const Handle<DialogResource> handle{String(engine.mName.c_str())};
    const DialogResource* resource = handle.GetObject();
    if (!resource)
        return "\"" + path + "\" is not a readable classic dialog resource";
    std::printf("name\t%s\n", resource->GetResourceName().c_str());
    std::printf("resource\tproject\t%d\tpath\t%s\ttask\t%u\tnext\t%d\t%d\t%d\t%d\t%d\t%d\tchore\t%d\n",
                resource->mProjectID, Or(resource->mResourcePath), resource->mTaskID, resource->miNextDialogID,
                resource->miNextBranchID, resource->miNextItemID, resource->miNextExchangeID, resource->miNextLineID,
                resource->miNextTextID, resource->miNextChoreID);
    std::printf("lists");
    // These lists keep the order stored in the resource, while the sections below follow the
    // iteration order of the maps.
    PrintIds("dialogs", resource->mDialogs);
    PrintIds("solo", resource->mSoloItems);
    PrintIds("texts", resource->mTexts);
    std::printf("\n");
    for (const auto& [id, dialog] : resource->mResDialogs) {
        PrintBase("dialog", id, *dialog, dialog->mName);
        PrintIds("branches", dialog->mBranches);
        std::printf("\n");
        PrintBaseMembers(*dialog);
    }
    for (const auto& [id, branch] : resource->mResBranches) {
        PrintBase("branch", id, *branch, branch->mName);
        PrintIds("items", branch->mItems);
        PrintIds("enter", branch->mEnterItems);
        PrintIds("exit", branch->mExitItems);
        std::printf("\n");
        PrintBaseMembers(*branch);
        std::printf("  scripts\tenter\t%s\texit\t%s\tpersist\t%d\tlegacy\t%d\t%d\n", Or(branch->mEnterScript),
                    Or(branch->mExitScript), int(branch->mPersistBGChore), branch->mEnterItemID, branch->mExitItemID);
    }
    for (const auto& [id, item] : resource->mResItems) {
        PrintBase("item", id, *item, item->mName);
        PrintIds("exchanges", item->mExchanges);
        std::printf("\n");
        PrintBaseMembers(*item);
        std::printf("  play\tdisplay\t%d\tmode\t%s\tenter\t%s\texit\t%s\tlink\t%s\ttrigger\t%d\n",
                    int(item->mDispTextProxy.mLangID), PlaybackModeName(item->mPlaybackMode.mVal),
                    Or(item->mEnterScript), Or(item->mExitScript), Or(item->mBranchLink), item->mExitTrigger);
        // User data equal to a default Symbol counts as unset and prints "-".
        std::printf("  flags\tspoken\t%d\tfallback\t%d\tinput\t%d\treset\t%d\tautoact\t%d\tcutscene\t%d\ttexture\t%s"
                    "\tuserdata\t%s\n",
                    int(item->mbSpoken), int(item->mbFallbackModeOn), item->mFallbackInput,
                    int(item->mbResetCurExchangeOnBranchReEntry), int(item->mbAllowAutoActing), int(item->mbCutscene),
                    Or(item->mhTexture.GetObjectName()),
                    item->mUserData == Symbol() ? "-" : Hex(item->mUserData).c_str());
    }
    for (const auto& [id, exchange] : resource->mResExchanges) {
        PrintBase("exchange", id, *exchange, String());
        std::printf("\n");
        PrintBaseMembers(*exchange);
        std::printf("  play\tdisplay\t%d\tenter\t%s\texit\t%s\tlink\t%s\ttrigger\t%d\tchore\t%s\ttexture\t%s\n",
                    int(exchange->mDispTextProxy.mLangID), Or(exchange->mEnterScript), Or(exchange->mExitScript),
                    Or(exchange->mBranchLink), exchange->mExitTrigger, Or(exchange->mhChore.GetObjectName()),
                    Or(exchange->mhTexture.GetObjectName()));
        // Lines and notes are listed together in the order the exchange holds them. A line's id
        // refers to the "line" section further down, a note's id to the notes printed right after
        // this loop.
        for (const DialogExchange::ExchangeElem& elem : exchange->mElems)
            std::printf("  %s\t%d\n", elem.mType == DialogExchange::ExchangeElem::eLine ? "line" : "note",
                        int(elem.mID));
        PrintNotes(exchange->mNotes);
    }
    for (const auto& [id, line] : resource->mResLines) {
        PrintBase("line", id, *line, String());
        // Continues the line PrintBase() left open, and ends it before the base members follow.
        std::printf("\ttext\t%d\n", int(line->mLangResProxy.mLangID));
        PrintBaseMembers(*line);
    }
    for (const auto& [id, text] : resource->mResTexts) {
        PrintBase("text", id, *text, text->mName);
        std::printf("\ttext\t%d\n", int(text->mLangResProxy.mLangID));
        PrintBaseMembers(*text);
    }
    return std::string();
}

std::string Print(const std::string& path)
{
    // The engine must outlive the print functions: they find the resource by its mName and use the
    // loaded object through handles. Being a local of this function, it stays until they return.
    Engine engine(path);
    if (EndsWith(path, ".dss"))
        return PrintSettings(engine, path);
    if (EndsWith(path, ".dlog"))
        return PrintDlg(engine, path);
    if (EndsWith(path, ".dlg"))
        return PrintDialogResource(engine, path);
    return "\"" + path + "\" is not a \".dlog\", \".dlg\" or \".dss\" file";
}

// Both tools report under the same name and share Print(); they differ in the file type and in the
// function that writes it.
constexpr tool_support::DescriptionTool kTool{"velmora-dlg", "dlog", &Write, &Print};
constexpr tool_support::DescriptionTool kSettingsTool{"velmora-dlg", "dss", &WriteSettings, &Print};

} // namespace

// Checks the whole command line before handing it on, so Run() is reached only with a known verb
// and its exact argument count.
int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    // The count is tested first, so argv[1] is read only when it exists.
    const bool write = argc == 4 && std::strcmp(argv[1], "write") == 0;
    const bool settings = argc == 4 && std::strcmp(argv[1], "settings") == 0;
    const bool print = argc == 3 && std::strcmp(argv[1], "print") == 0;
    if (settings) {
        // Run() is given "write" in place of "settings": "settings in.txt out.dss" becomes "write
        // in.txt out.dss", and kSettingsTool supplies the settings writer. A local array is used
        // because argv holds pointers to non-const char; it lives until Run() returns.
        char verb[] = "write";
        argv[1] = verb;
        return kSettingsTool.Run(argc, argv);
    }
    if (!write && !print)
        return kTool.Fail(kUsage);
    // Printing a ".dss" file also goes through kTool, as Print() picks the format by extension.
    return kTool.Run(argc, argv);
}

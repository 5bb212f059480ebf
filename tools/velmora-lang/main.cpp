// velmora-lang: writes node-graph language databases (".landb") from small
// text descriptions (see LangText.h) through the engine's writer, prints one
// back as the engine loads it, and builds the project's lookup map from
// dialogs.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "dlg/kinds/DlgKindTable.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/resource/Dlg.h"
#include "localization/classic/LanguageDatabase.h"
#include "localization/lookup/LanguageLookupMap.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "resource/Handle.h"
#include "velmora-lang/LangText.h"

namespace {

// Shown when the command line fits no command. The pieces join into a single line, as the help
// text promises for failures.
constexpr const char* kUsage =
    "usage: velmora-lang write DESCRIPTION OUT.landb|OUT.langdb|OUT.lang|OUT.langres | print FILE.landb|FILE.langdb "
    "| lookup OUT.llm "
    "DIALOG.dlog... | --help";

// Printed verbatim, line breaks included. It repeats the statements that the two builders in
// LangText.cpp accept, so a keyword added or changed there has to be changed here as well.
constexpr const char* kHelp = R"(velmora-lang: node-graph language databases and the lookup map.
  velmora-lang write DESCRIPTION OUT.landb   a database from text
  velmora-lang write DESCRIPTION OUT.langdb  a classic database from text
  velmora-lang write DESCRIPTION OUT.lang    the first line alone, stored
  velmora-lang write DESCRIPTION OUT.langres (node-graph or classic)
  velmora-lang print FILE.landb|FILE.langdb  the file as the engine loads it
  velmora-lang lookup OUT.llm DIALOG.dlog... the lookup map of the dialogs
                                             (in OUT's folder)
The cipher key comes from VELMORA_KEY_FILE. One statement a line, '#' starts
a comment:
  database N | project N | next N | flags N | range PROJECT DB
  localization NAME
  line ID                ID: a number or PROJECT:DB:LINE
  alias ID | lineflags N | length SECONDS | anim NAME | voice NAME
  text LANG[+LOC...] PREFIX|TEXT
  resolved PREFIX|TEXT
A classic database:
  line ID | prefix TEXT | text TEXT | anim NAME | voice NAME
  shared 0|1 | allowsharing 0|1 | noanim 0|1 | lineflags N
Texts are UTF-8, stored as Latin-1 (other letters are refused); print shows
them as UTF-8. A failure is one line on stderr and exit code 1.
)";

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eLocalization>;

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending. The comparison is case-sensitive, and the whole ending must match: "a.langdb"
// does not end with ".lang".
bool EndsWith(const std::string& text, const char* end)
{
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// Returns an empty string on success and the message otherwise, like the other write and print
// functions here. The engine is declared before the database and so is destroyed after it, which
// keeps it alive for as long as the database exists. The description is parsed in full before the
// file is written.
std::string WriteClassic(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    Engine engine(outPath);
    LanguageDatabase db;
    std::string error;
    if (!BuildLanguageDatabaseFromText(text, db, error))
        return descriptionPath + ": " + error;
    if (!MetaStream::WriteObjectFile(engine.EnginePath(), &db, GetMetaClassDescription<LanguageDatabase>()))
        return "cannot write \"" + outPath + "\"";
    return std::string();
}

// One line alone. Its databases make every line (the cache makes none), so
// no line can be read back alone by type: the stream's bytes are checked,
// as every replacing write checks them.
bool WriteLineFile(const String& path, void* line, MetaClassDescription* type)
{
    MetaStream stream;
    if (!stream.Open(path, MetaStream::eMetaStream_Write, 0))
        return false;
    // The line arrives as a bare pointer, so nothing checks that the type describes it: the caller
    // must pass the description of the very class it points to.
    if (PerformMetaOperation(line, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream) !=
        eMetaOp_Succeed) {
        stream.Abandon();
        return false;
    }
    // The result of Close is the result of the write: serializing without an error is not enough
    // if finishing the file fails.
    return stream.Close();
}

// The description's line of the smallest id alone, as the stored form of one line: a
// classic line (".langres") or a node-graph line (".lang").
std::string WriteLine(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    Engine engine(outPath);
    std::string error;
    if (EndsWith(outPath, ".langres")) {
        LanguageDatabase db;
        if (!BuildLanguageDatabaseFromText(text, db, error))
            return descriptionPath + ": " + error;
        // An empty container has no first element to take the address of, so a description without
        // lines has to stop here.
        if (db.mLanguageResources.empty())
            return descriptionPath + ": no line";
        if (!WriteLineFile(engine.EnginePath(), &db.mLanguageResources.begin()->second,
                           GetMetaClassDescription<LanguageResource>()))
            return "cannot write \"" + outPath + "\"";
        return std::string();
    }
    LanguageDB db;
    // Done before the database is filled, so that this short-lived local object is not reached
    // through the global list. WriteLine and Write both need it for the node-graph class.
    db.UnlinkFromGlobalList();
    if (!BuildLanguageDBFromText(text, db, error))
        return descriptionPath + ": " + error;
    if (db.mLanguageResources.empty())
        return descriptionPath + ": no line";
    if (!WriteLineFile(engine.EnginePath(), &db.mLanguageResources.begin()->second,
                       GetMetaClassDescription<LanguageRes>()))
        return "cannot write \"" + outPath + "\"";
    return std::string();
}

// The ending of the output path picks both the parser and the stored form. The node-graph database
// is handled last, after other endings have been refused, so a wrong name fails before an engine
// is set up or the text is parsed.
std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    if (EndsWith(outPath, ".langdb"))
        return WriteClassic(descriptionPath, text, outPath);
    if (EndsWith(outPath, ".lang") || EndsWith(outPath, ".langres"))
        return WriteLine(descriptionPath, text, outPath);
    if (!EndsWith(outPath, ".landb"))
        return "a language database is written to a \".landb\" or \".langdb\" file, one line to a \".lang\" or "
               "\".langres\" file";
    Engine engine(outPath);
    LanguageDB db;
    db.UnlinkFromGlobalList();
    std::string error;
    if (!BuildLanguageDBFromText(text, db, error))
        return descriptionPath + ": " + error;
    if (!MetaStream::WriteObjectFile(engine.EnginePath(), &db, GetMetaClassDescription<LanguageDB>()))
        return "cannot write \"" + outPath + "\"";
    return std::string();
}

// The dash keeps the column filled when a handle has no name, so the tab-separated fields stay in
// place.
const char* NameOr(const HandleBase& handle)
{
    const String& name = handle.GetObjectName();
    return name.empty() ? "-" : name.c_str();
}

// The shift moves the first localization bit down to bit 0, so a tag with the first and third of
// them set prints 0x000005. Six hexadecimal digits have room for 24 such bits. The converted
// strings are temporaries that last until printf returns, which is long enough for their c_str
// pointers.
void PrintVariant(const char* label, const LanguageResLocal& local)
{
    std::printf("  %s\t%d\t0x%06x\t%s\t%s\n", label, local.mLocalInfo.GetLanguage(),
                unsigned(local.mLocalInfo.GetWord() >> LocalizeInfo::kFirstLocalizationBit),
                Latin1ToUtf8(std::string(local.mPrefix.c_str(), local.mPrefix.size())).c_str(),
                Latin1ToUtf8(std::string(local.mText.c_str(), local.mText.size())).c_str());
}

std::string Utf8(const String& latin)
{
    return Latin1ToUtf8(std::string(latin.c_str(), latin.size()));
}

// Loads the file through a handle, by the name the engine object derives from the path, so what is
// printed is what the engine's own loading gives. The handle is declared after the engine and is
// therefore released first; the database pointer is used only while both exist.
std::string PrintClassic(const std::string& path)
{
    Engine engine(path);
    const Handle<LanguageDatabase> handle{String(engine.mName.c_str())};
    const LanguageDatabase* db = handle.GetObject();
    if (!db)
        return "\"" + path + "\" is not a readable language database";
    std::printf("lines\t%d\n", int(db->mLanguageResources.size()));
    for (const auto& [id, line] : db->mLanguageResources) {
        std::printf("line\t%d\tname\t%s\tflags\t0x%x\tshared\t%d\tallowsharing\t%d\tnoanim\t%d\tanim\t%s\tvoice\t%s\n",
                    int(id), line.GetName().c_str(), unsigned(line.mFlags.mFlags), int(line.mShared),
                    int(line.mAllowSharing), int(line.mbNoAnim), NameOr(line.mhAnimation), NameOr(line.mhVoiceData));
        std::printf("  prefix\t%s\n  text\t%s\n", Utf8(line.mPrefix).c_str(), Utf8(line.mText).c_str());
    }
    return std::string();
}

// Picks the database class by the ending, as Write does. Files holding one line alone are refused
// here, since they have no database to load them through.
std::string Print(const std::string& path)
{
    if (EndsWith(path, ".langdb"))
        return PrintClassic(path);
    if (!EndsWith(path, ".landb"))
        return "\"" + path + "\" is not a \".landb\" or \".langdb\" file";
    Engine engine(path);
    const Handle<LanguageDB> handle{String(engine.mName.c_str())};
    const LanguageDB* db = handle.GetObject();
    if (!db)
        return "\"" + path + "\" is not a readable language database";
    // The casts give each argument the exact type its format expects; printf cannot convert the
    // engine's own number types by itself.
    std::printf("database\t%d\nproject\t%u\nnext\t%d\nflags\t0x%x\n", int(db->miUniqueID), unsigned(db->mProjectID),
                int(db->miNextUniqueID), unsigned(db->mFlags.mFlags));
    for (const auto& [index, name] : db->mRegistry.mFlagIndexMapReverse)
        std::printf("localization\t%d\t%s\n", index, name.c_str());
    for (const ProjectDatabaseIDPair& pair : db->mExpandedIDRanges)
        std::printf("range\t%u\t%d\n", unsigned(pair.mProjectID), int(pair.mDBID));
    std::printf("lines\t%d\n", int(db->mLanguageResources.size()));
    for (const auto& [id, line] : db->mLanguageResources) {
        // The id is printed whole and in parts. The whole number is the form that can be given
        // back to a "line" statement in each case, because the parser refuses a three-part id with
        // a zero in it.
        const LineIDFields fields = SplitLineID(id);
        std::printf("line\t%u\t%u:%u:%u\talias\t%u\tflags\t0x%x\tlength\t%g\tanim\t%s\tvoice\t%s\n", unsigned(id),
                    fields.mProject, fields.mDatabase, fields.mLine, unsigned(line.mIDAlias),
                    unsigned(line.mFlags.mFlags), double(line.mLengthOverride), NameOr(line.mhAnimation),
                    NameOr(line.mhVoiceData));
        for (const LanguageResLocal& local : line.mLocalData)
            PrintVariant("text", local);
        // A resolved variant is shown if either half holds something; a line that was given none
        // prints no such row.
        if (!line.mResolvedLocalData.mText.empty() || !line.mResolvedLocalData.mPrefix.empty())
            PrintVariant("resolved", line.mResolvedLocalData);
    }
    return std::string();
}

// Builds one map from all the dialogs named on the command line. Needs at least four arguments,
// which main checks, as argv[2] is the output and the dialogs start at argv[3]. The map is written
// after the loop, so one bad dialog means that no map is written.
int Lookup(int argc, char** argv, const tool_support::DescriptionTool& tool)
{
    // This command does not go through the Run of the description tool, so it does its own setup
    // before the engine is created.
    tool_support::QuietEngineTraces quiet;
    Thread::RecordMainThread();
    const std::string outPath = argv[2];
    if (!EndsWith(outPath, ".llm"))
        return tool.Fail("a lookup map is written to a \".llm\" file");
    Engine engine(outPath);
    // Has to precede the loop, which loads dialogs: their kinds must be known by then.
    RegisterDlgKinds();
    LanguageLookupMap map;
    for (int i = 3; i < argc; ++i) {
        std::string name = argv[i];
        // Only the file name is kept, and the dialog is looked up in the output's folder:
        // "other/a.dlog" loads the "a.dlog" that lies beside the map.
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        if (!EndsWith(name, ".dlog"))
            return tool.Fail("\"" + std::string(argv[i]) + "\" is not a \".dlog\" file");
        const Handle<Dlg> dlg{String(name.c_str())};
        // Asking for the object is what shows whether the dialog could be loaded; RebuildIDSet is
        // reached only with one that was.
        if (!dlg.GetObject())
            return tool.Fail("\"" + std::string(argv[i]) + "\" is not a readable dialog in the map's folder");
        map.RebuildIDSet(dlg);
    }
    if (!MetaStream::WriteObjectFile(engine.EnginePath(), &map, GetMetaClassDescription<LanguageLookupMap>()))
        return tool.Fail("cannot write \"" + outPath + "\"");
    return 0;
}

// Ties Write and Print to the shared command handling. Both return an empty string for success, so
// a new failure path in them must return a message that is not empty.
constexpr tool_support::DescriptionTool kTool{"velmora-lang", "landb", &Write, &Print};

} // namespace

// Checks the argument counts itself, so that a wrong call shows the usage of this tool, which
// includes "lookup". "lookup OUT.llm" without a dialog has three arguments, matches no command and
// ends there as well. Run is left with well-formed "write" and "print" calls.
int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "lookup") == 0)
        return Lookup(argc, argv, kTool);
    const bool write = argc == 4 && std::strcmp(argv[1], "write") == 0;
    const bool print = argc == 3 && std::strcmp(argv[1], "print") == 0;
    if (!write && !print)
        return kTool.Fail(kUsage);
    return kTool.Run(argc, argv);
}

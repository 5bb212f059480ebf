/*
 * Runs SceneCreate from small Lua chunks and checks what each call leaves behind: the value the
 * script gets, the lines on the FileSystem and ScriptError channels, and the files on disk. The
 * fixture's mDir serves as the game-data folder, and folder paths are escaped before they are
 * pasted into a chunk. A call that names no property set depends on module_scene.prop, so tests
 * about other refusals register that set first to rule out a missing set as the cause. Written
 * scenes are read back through the cache to prove that the file really holds a scene.
 */
#include <filesystem>

#include "filesys/DirectoryPosix.h"
#include "scene/agents/AgentKeys.h"
#include "scriptfunctions/tests/SceneFunctionTestSupport.h"
#include "support/TempDir.h"

using scenefn_test::Line;
using scenefn_test::Lines;
using scenefn_test::Names;
using scenefn_test::SceneFunctionTest;

namespace {

class SceneCreateFunctionTest : public SceneFunctionTest {
protected:
    // Asks the host's file system directly, so the answer does not depend on what the engine has
    // mounted or cached.
    bool FileExists(const std::string& name) const { return std::filesystem::exists(mDir.path() + "/" + name); }

    // The scene file, loaded through the cache.
    static Scene* LoadScene(const char* name) { return Handle<Scene>(String(name)).GetObject(); }
};

// Each case is checked twice: first the call's answer and log, then the scene as it comes back
// from its file.
TEST_F(SceneCreateFunctionTest, WritesASceneWithItsOwnAgent)
{
    // The first case gives no second argument and so falls back on this set.
    NewSet("module_scene.prop");
    NewSet("hall_props.prop");
    struct Case {
        const char* call;
        const char* file;
        bool hidden;
    };
    // The second case names its set in full and the third drops the extension, so both spellings
    // must find hall_props.prop.
    const Case cases[] = {
        {"SceneCreate(FOLDER .. 'town.scene')", "town.scene", false},
        {"SceneCreate(FOLDER .. 'hall.scene', 'hall_props.prop', true)", "hall.scene", true},
        {"SceneCreate(FOLDER .. 'yard.scene', 'hall_props', false)", "yard.scene", false},
    };
    // The path becomes a Lua string literal, where a single backslash would start an escape; hence
    // the doubling. FOLDER is a global, so it outlives this chunk and serves the calls of all
    // three cases.
    ASSERT_EQ(Run("FOLDER = '" + FolderFile("").EscapeBackslashes().ToStdString() + "'"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The log is compared as a whole below, so lines of the previous case must be gone.
        mCapture.Clear();
        EXPECT_EQ(Noted(std::string("Note(") + c.call + ")"), Names{"true"});
        const std::string created = "Created \"" + FolderFile(c.file).ToStdString() + "\".";
        EXPECT_EQ(LinesOn("FileSystem"), (Lines{{0, "FileSystem", created}}));
        EXPECT_TRUE(LinesOn("ScriptError").empty());
        // Creating a scene writes a file but opens nothing. This is checked before LoadScene so
        // that the load cannot influence the list.
        EXPECT_TRUE(LiveSceneNames().empty());

        Scene* scene = LoadScene(c.file);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->GetName(), String(c.file));
        EXPECT_EQ(scene->IsHidden(), c.hidden);
        // The only agent record carries the full file name, extension included.
        EXPECT_EQ(RecordNames(*scene), Names{c.file});
        Scene::AgentInfo* record = scene->FindAgentInfo(Symbol(c.file));
        ASSERT_NE(record, nullptr);
        // Starts as true so that a missing key cannot pass for a hidden scene. With hidden = true
        // the key must be stored and false; with hidden = false either a missing key or a stored
        // true is accepted.
        bool visible = true;
        const bool stored = record->mAgentSceneProps.GetKeyValue<bool>(AgentKeys::kSceneStartVisibility, visible, 0);
        EXPECT_EQ(stored && !visible, c.hidden);
    }
}

// Covers a set that is named but unknown and a default set that is absent; both must fail before
// any file appears.
TEST_F(SceneCreateFunctionTest, MissingAgentPropertiesWriteNothing)
{
    const std::string folder = FolderFile("").EscapeBackslashes().ToStdString();
    EXPECT_EQ(Noted("Note(SceneCreate('" + folder + "a.scene', 'missing.prop'))"), Names{"false"});
    // Without argument 2 the default set is used, and it does not exist here.
    EXPECT_EQ(Noted("Note(SceneCreate('sub/b.scene'))"), Names{"false"});
    // The messages give the file name without its folder: 'sub/b.scene' is reported as b.scene.
    // Comparing the whole list also rules out further error lines.
    EXPECT_EQ(LinesOn("ScriptError"),
              (Lines{{0, "ScriptError", "Unable to find scene agent properties; failed to create a.scene."},
                     {0, "ScriptError", "Unable to find scene agent properties; failed to create b.scene."}}));
    EXPECT_FALSE(FileExists("a.scene"));
    EXPECT_FALSE(FileExists("b.scene"));
}

// Tries the climb once behind a full engine path with a backslash and once as a relative path with
// a slash.
TEST_F(SceneCreateFunctionTest, ANameThatClimbsOutIsRefused)
{
    NewSet("module_scene.prop");
    const std::string folder = FolderFile("").EscapeBackslashes().ToStdString();
    // Four backslashes in this literal are two in the chunk and one in the string that SceneCreate
    // receives.
    EXPECT_EQ(Noted("Note(SceneCreate('" + folder + "..\\\\out.scene'))"), Names{"false"});
    EXPECT_EQ(Noted("Note(SceneCreate('../out.scene'))"), Names{"false"});
    EXPECT_EQ(LinesOn("ScriptError").size(), 2u);
    EXPECT_TRUE(LinesOn("FileSystem").empty());
    // The parent of mDir is where out.scene would land if the two dots were followed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(mDir.path()).parent_path() / "out.scene"));
}

// A folder the game has not mounted is never written: the file goes to the
// game-data folder instead.
TEST_F(SceneCreateFunctionTest, AnUnmountedFolderIsNotWritten)
{
    NewSet("module_scene.prop");
    // This folder exists on disk but is never added to mFileSys, which is what makes it unmounted.
    velmora_test::TempDir elsewhere("outside");
    const std::string target = EnginePath(elsewhere.path()).EscapeBackslashes().ToStdString() + "away.scene";
    EXPECT_EQ(Noted("Note(SceneCreate('" + target + "'))"), Names{"true"});
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "away.scene"));
    // Of the requested path only the file name is kept, so away.scene appears directly in mDir.
    EXPECT_TRUE(FileExists("away.scene"));
    ASSERT_NE(LoadScene("away.scene"), nullptr);
    // The line names the file as the script did; the stream said where it went.
    const std::string asked = EnginePath(elsewhere.path()).ToStdString() + "away.scene";
    // Only the last line is compared, because the redirected write logs on the same channel before
    // it.
    EXPECT_EQ(LinesOn("FileSystem").back(), (Line{0, "FileSystem", "Created \"" + asked + "\"."}));
}

// Scenes only, and never over a file of the game.
TEST_F(SceneCreateFunctionTest, OnlySceneFilesAreWrittenAndOnlyOverScenes)
{
    NewSet("module_scene.prop");
    // The contents are compared byte for byte at the end, so even a partial overwrite would show.
    mDir.WriteFile("module_scene.prop", "module bytes");
    mDir.WriteFile("_boot.lua", "print('boot')");
    mDir.WriteFile("notes.scene", "not a scene at all");
    const std::string folder = FolderFile("").EscapeBackslashes().ToStdString();
    struct Case {
        const char* name;
        const char* line;
    };
    // A name without an extension is refused, not completed to town.scene. The last case has a
    // proper scene name and is refused for another reason: the file is already there in the game's
    // data.
    const Case cases[] = {
        {"module_scene.prop", "is no scene file name"},
        {"_boot.lua", "is no scene file name"},
        {"town", "is no scene file name"},
        {"notes.scene", "is one of the game's files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mCapture.Clear();
        EXPECT_EQ(Noted("Note(SceneCreate('" + folder + c.name + "'))"), Names{"false"});
        ASSERT_EQ(LinesOn("ScriptError").size(), 1u);
        EXPECT_NE(LinesOn("ScriptError")[0].text.find(c.line), std::string::npos) << LinesOn("ScriptError")[0].text;
        // Other lines are allowed on this channel; only a report of success would be wrong.
        for (const Line& line : LinesOn("FileSystem"))
            EXPECT_EQ(line.text.find("Created"), std::string::npos) << line.text;
    }
    EXPECT_EQ(velmora_test::TempDir::ReadFile(mDir.path() + "/module_scene.prop"), "module bytes");
    EXPECT_EQ(velmora_test::TempDir::ReadFile(mDir.path() + "/_boot.lua"), "print('boot')");
    EXPECT_EQ(velmora_test::TempDir::ReadFile(mDir.path() + "/notes.scene"), "not a scene at all");
    EXPECT_FALSE(FileExists("town"));
}

// A scene of the game is never replaced by an empty one, nor shadowed by one
// in the user's folder; a scene the player's own data holds may be.
TEST_F(SceneCreateFunctionTest, TheGamesOwnScenesAreNeverReplaced)
{
    NewSet("module_scene.prop");
    const std::string folder = FolderFile("").EscapeBackslashes().ToStdString();
    EXPECT_EQ(Noted("Note(SceneCreate('" + folder + "Hall.scene'))"), Names{"true"});
    // Kept to prove later that the refused calls left the file as it was.
    const std::string games = velmora_test::TempDir::ReadFile(mDir.path() + "/Hall.scene");

    velmora_test::TempDir home("user");
    // The test owns this directory; the file system gets a plain pointer to it, so it has to stay
    // alive until RemoveDirectory below.
    auto* user = new DirectoryPosix;
    user->Init(EnginePath(home.path()), false, 0);
    mFileSys.AddDirectory(user, true);
    mFileSys.SetLocation(FileSysBase::eUserLocation, user);
    const std::string userFolder = EnginePath(home.path()).EscapeBackslashes().ToStdString();
    // The same name, another letter case, and another case inside the user's folder: all three
    // must be matched to Hall.scene, so neither case nor folder gets round the check.
    for (const std::string& name : {std::string("Hall.scene"), std::string("hall.scene"), userFolder + "HALL.scene"}) {
        SCOPED_TRACE(name);
        mCapture.Clear();
        EXPECT_EQ(Noted("Note(SceneCreate('" + name + "'))"), Names{"false"});
        ASSERT_EQ(LinesOn("ScriptError").size(), 1u);
        EXPECT_NE(LinesOn("ScriptError")[0].text.find("is one of the game's files"), std::string::npos);
        EXPECT_TRUE(LinesOn("FileSystem").empty());
    }
    EXPECT_EQ(velmora_test::TempDir::ReadFile(mDir.path() + "/Hall.scene"), games);
    EXPECT_FALSE(std::filesystem::exists(home / "HALL.scene"));

    // The player's own: made and made again.
    EXPECT_EQ(Noted("Note(SceneCreate('" + userFolder + "save.scene'))"), Names{"true"});
    // Asks for the same file in another letter case and, unlike the first call, for a hidden
    // scene. The loaded save.scene being hidden therefore proves that the second call replaced the
    // first file.
    EXPECT_EQ(Noted("Note(SceneCreate('" + userFolder + "SAVE.scene', 'module_scene.prop', true))"), Names{"true"});
    ASSERT_NE(LoadScene("save.scene"), nullptr);
    EXPECT_TRUE(LoadScene("save.scene")->IsHidden());
    // Unregister before deleting, or the file system would keep a dangling pointer.
    mFileSys.RemoveDirectory(user);
    delete user;
}

// A file that cannot be written is no success: no "Created" line.
TEST_F(SceneCreateFunctionTest, AFailedWriteAnswersFalse)
{
    NewSet("module_scene.prop");
    // A folder where the file should go: no file can take its place.
    std::filesystem::create_directory(mDir / "blocked.scene");
    const std::string folder = FolderFile("").EscapeBackslashes().ToStdString();
    // The set exists and the name is a valid scene name, so the write itself is the step that
    // fails here.
    EXPECT_EQ(Noted("Note(SceneCreate('" + folder + "blocked.scene'))"), Names{"false"});
    for (const Line& line : LinesOn("FileSystem"))
        EXPECT_EQ(line.text.find("Created"), std::string::npos) << line.text;
    EXPECT_TRUE(std::filesystem::is_directory(mDir / "blocked.scene"));
}

} // namespace

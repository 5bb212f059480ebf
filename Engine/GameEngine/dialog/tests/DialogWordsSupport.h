/*
 * Gives dialog tests a language database held in memory and an engine whose cache already contains
 * preferences, an actor map and a style guide. One fake object stands behind both localization
 * seams, so a line set by a test is what text lookups and length lookups both see. The fixture
 * builds the engine on a mounted folder in its set-up and takes it apart in the reverse order,
 * while the console capture lets a test compare the printed messages.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acting/guides/StyleGuide.h"
#include "acting/maps/ActorAgentMapper.h"
#include "dialog/seams/DialogLocalizationSeam.h"
#include "filesys/tests/MountedFolderTest.h"
#include "Install/EngineInstall.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleObjectInfo.h"
#include "shell/GameEngine.h"
#include "shell/seams/LocalizationSeam.h"
#include "support/ConsoleCapture.h"

namespace dialog_test {

// A game language database as a test sets it: lines by id with a speaker,
// words, a length and a shared flag; the lines marked shared are recorded.
class FakeWords : public LocalizationSeam, public DialogLocalizationSeam {
public:
    struct Line {
        std::string prefix;
        std::string text;
        float length = 2.0f;
        bool shared = false;
    };

    bool GetLanguageResource(int id, String& prefix, String& text, bool& shared) override
    {
        const auto found = mLines.find(id);
        // An unknown id answers false and leaves the three outputs as the caller set them.
        if (found == mLines.end())
            return false;
        prefix = found->second.prefix.c_str();
        text = found->second.text.c_str();
        shared = found->second.shared;
        return true;
    }
    void GetGameLanguageDatabase(HandleBase& out) override
    {
        // The handle is cleared first, so without a database the caller gets an empty one and not
        // its old content.
        out.Clear();
        if (mbHasDatabase)
            out.SetObjectInfo(mDatabaseRecord);
    }
    bool GetLanguageResourceLength(int id, float& length) override
    {
        const auto found = mLines.find(id);
        if (found == mLines.end())
            return false;
        length = found->second.length;
        return true;
    }
    void SetLanguageResourceShared(int id) override
    {
        mSharedIds.push_back(id);
        // Indexing creates the line when the id is unknown, so from then on lookups of that id
        // succeed with empty words and a length of 2.
        mLines[id].shared = true;
    }

    std::map<int, Line> mLines;
    bool mbHasDatabase = false;
    HandleObjectInfo* mDatabaseRecord = nullptr;
    std::vector<int> mSharedIds;
};

// An engine with its preferences and cache over a mounted folder, the
// dialog library's types, fake words installed, the console captured.
// The actor map "actors.aam" maps keeper to Keeper_Agent and names the
// action actor "sfx"; a style guide "keeper.style" exists.
class DialogWordsTest : public MountedFolderTest {
protected:
    void SetUp() override
    {
        // The types come first, because New below makes its objects through their descriptions.
        RegisterEngineTypes<EngineLibrary::eDialog>();
        MountFolder();
        mpEngine = std::make_unique<GameEngine>();
        mpPrefs = New<PropertySet>();
        mpEngine->mhPrefs = mpEngine->mObjCache.AddObject<PropertySet>("prefs.prop", mpPrefs);
        mpPrefs->SetKeyValue<String>(Symbol(ActorAgentMapper::kPreferenceKey), String("actors.aam"), true);
        auto* actors = New<ActorAgentMapper>();
        actors->mActorAgentMap.SetKeyValue<String>(Symbol("keeper"), String("Keeper_Agent"), true);
        actors->mActorAgentMap.SetKeyValue<String>(Symbol("guard"), String("Guard_Agent"), true);
        actors->mActionActors.insert(String("sfx"));
        mpEngine->mObjCache.AddObject<ActorAgentMapper>("actors.aam", actors);
        mpEngine->mObjCache.AddObject<StyleGuide>("keeper.style", New<StyleGuide>());
        // Drops whatever the set-up printed, so a test sees its own messages only.
        mCapture.Clear();
    }
    void TearDown() override
    {
        // The cache is flushed while the engine that holds it still exists; the records left
        // without references go last.
        mpEngine->mObjCache.FlushCache();
        mpEngine.reset();
        UnmountFolder();
        HandleObjectInfo::DeleteUnreferenced();
    }

    template <class T>
    static T* New()
    {
        return static_cast<T*>(GetMetaClassDescription<T>()->New());
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }

    std::unique_ptr<GameEngine> mpEngine;
    // A plain pointer to the set handed to the cache in SetUp; it must not be deleted here.
    PropertySet* mpPrefs = nullptr;
    // Declared before the two seams that point to it, so it is built before them and destroyed
    // after them.
    FakeWords mWords;
    ScopedSeam<LocalizationSeam> mInstallWords{&mWords};
    ScopedSeam<DialogLocalizationSeam> mInstallLengths{&mWords};
    velmora_test::ConsoleCapture mCapture;
};

} // namespace dialog_test

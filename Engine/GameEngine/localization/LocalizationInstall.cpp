// Localization's part of the composition root (Install/EngineInstall.h): the
// language names and databases behind the localization seam, the tags of text
// variants with the localization registry, the lookup map from a line id to
// its dialog, and the classic dialogs' lines and timed texts. The description
// of the dialogs' line proxy is answered here too, since one library owns the
// seam.
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "core/seams/LibraryInstall.h"
#include "dlg/localization/DlgLineSearch.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/localization/LanguageRes.h"
#include "dlg/localization/LanguageResProxy.h"
#include "dlg/localization/LocalizationRegistry.h"
#include "dlg/localization/LocalizeInfo.h"
#include "dlg/seams/DlgLocalizationSeam.h"
#include "Install/EngineInstall.h"
#include "localization/classic/ClassicDialogLines.h"
#include "localization/classic/LanguageDatabase.h"
#include "localization/language/LanguageChoice.h"
#include "localization/lookup/LanguageLookupMap.h"
#include "localization/names/LanguageNames.h"
#include "localization/subtitles/Subtitle.h"
#include "localization/timedtext/DialogChoiceModule.h"
#include "localization/voicelines/VoiceLineChore.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "resource/HandleLock.h"
#include "resource/Ptr.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/modules/AgentModules.h"
#include "shell/seams/LocalizationSeam.h"

namespace {

class Localization : public LocalizationSeam {
public:
    bool IsLanguageFolderName(const String& name) override { return ::IsLanguageFolderName(name); }
    int LanguageNameToNumber(const String& name) override { return ::LanguageNameToNumber(name); }
    String GetLanguagePreference() override { return ::GetLanguagePreference(); }
    void EnableLocalizedDirectory(const String& language) override { ::EnableLocalizedDirectory(language); }
    void GetGameLanguageDatabase(HandleBase& out) override { out = ::GetGameLanguageDatabase(); }
    void LanguageDatabaseSetGameDatabase(const HandleBase& handle) override
    {
        if (handle.GetObjectName().empty())
            ReleaseGameLanguageDatabase();
        else
            ::SetGameLanguageDatabase(handle.GetObjectName());
    }
    void SetGameLanguageDatabase(const String& name) override { ::SetGameLanguageDatabase(name); }
    bool GetLanguageResource(int id, String& prefix, String& text, bool& shared) override
    {
        LanguageDatabase* database = ::GetGameLanguageDatabase().GetObject();
        const LanguageResource* line = database ? database->GetResource(id) : nullptr;
        if (!line)
            return false;
        prefix = line->GetPrefix();
        text = line->GetText();
        shared = line->IsShared();
        return true;
    }
    void SubtitleResetAll() override { Subtitle::ResetSequences(); }
    // The subtitles let go of their controllers; their owners delete them.
    void SubtitleDeleteAll() override { Subtitle::ReleaseAll(); }
    void SubtitleClearCallbacks() override { Subtitle::ClearCallbacks(); }
    MetaClassDescription* GetLanguageResProxyDescription() override
    {
        return GetMetaClassDescription<LanguageResProxy>();
    }
};

class LineLookup : public DlgLocalizationSeam {
public:
    Handle<Dlg> FindDlgOfLine(uint32_t id) override { return LanguageLookupMap::FindDlgOfLine(id); }
    // The line's own dialog first, then the search every dialog's lines go
    // through.
    String LanguageResProxyGetText(uint32_t lineId, const Handle<Dlg>& dlg) override
    {
        LanguageDB* db = nullptr;
        const LanguageRes* line = FindDlgLanguageRes(lineId, dlg, db, true);
        return line && db ? line->GetText(db->GetActiveLocalizeInfo()) : String();
    }
};

// The dialog choice attaches nothing: it only has its schema file.
const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachNone, AgentModules::eSchemaDialogChoice, nullptr, &CreateDialogChoiceModuleProps},
};

LibraryInstall sInstalled;

} // namespace

void RegisterLocalizationTypes()
{
    GetMetaClassDescription<TRange<ULong32>>();
    GetMetaClassDescription<Set<ULong32>>();
    GetMetaClassDescription<LanguageLookupMap::DlgIDSet>();
    GetMetaClassDescription<DCArray<LanguageLookupMap::DlgIDSet>>();
    GetMetaClassDescription<LanguageLookupMap>();
    GetMetaClassDescription<Handle<LanguageLookupMap>>();
    GetMetaClassDescription<LanguageResource>();
    GetMetaClassDescription<Handle<LanguageResource>>();
    GetMetaClassDescription<HandleLock<LanguageResource>>();
    GetMetaClassDescription<Map<int32_t, LanguageResource>>();
    GetMetaClassDescription<DCArray<Ptr<LanguageResource>>>();
    GetMetaClassDescription<LanguageDatabase>();
    GetMetaClassDescription<Handle<LanguageDatabase>>();
    GetMetaClassDescription<Subtitle>();
    voice_line_chore::InstallNodeGraph(GetMetaClassDescription<LanguageRes>());
    // Operation 48 on the handles makes their ComputedValueDerived values.
    static constexpr AnimatedValueTypeRow kValueRows[] = {HandleMixerRow<LanguageDatabase>(),
                                                          HandleMixerRow<LanguageResource>()};
    RegisterAnimatedValueRows(kValueRows);
}

void InstallLocalization()
{
    static Localization sLocalization;
    static LineLookup sLineLookup;
    static ClassicDialogLines sDialogLines;
    sInstalled.Install(sLocalization, sLineLookup, sDialogLines);
    AgentModules::Register(sInstalled, kModules);
}

void UninstallLocalization()
{
    sInstalled.Uninstall();
}

/*
 * Answers the classic dialogs' questions about lines from the language databases. A line id is
 * looked up in the game's database, or first in one the caller names, and the result is copied
 * out, changed in place or returned as a pointer. Timed texts and subtitles are handled by run id
 * and need no database.
 */
#include "localization/classic/ClassicDialogLines.h"

#include "localization/classic/LanguageDatabase.h"
#include "localization/subtitles/Subtitle.h"
#include "localization/timedtext/TimedText.h"

namespace {

LanguageResource* GameLine(int id)
{
    LanguageDatabase* database = GetGameLanguageDatabase().GetObject();
    return database ? database->GetResource(id) : nullptr;
}

} // namespace

// False means that no database was available, and found is then left untouched. A database without
// the line answers true with found set to false, and line stays as it was.
bool ClassicDialogLines::ReadLanguageResource(const HandleBase& database, int id, bool& found,
                                              LanguageResourceProxy::ModRes& line)
{
    // A handle of another type names no language database.
    LanguageDatabase* source = nullptr;
    // The cast is valid only after the type matches, since HandleBase does not say what it holds.
    if (database.GetTypeDescription() == GetMetaClassDescription<LanguageDatabase>())
        source = static_cast<LanguageDatabase*>(database.GetObject());
    if (!source)
        source = GetGameLanguageDatabase().GetObject();
    if (!source)
        return false;
    const LanguageResource* resource = source->GetResource(id);
    found = resource != nullptr;
    if (!resource)
        return true;
    line.mPrefix = resource->GetPrefix();
    line.mText = resource->GetText();
    line.mbShared = resource->IsShared();
    line.mbAllowSharing = resource->IsSharingAllowed();
    line.mhAnimation = resource->GetAnimation();
    line.mhVoiceData.SetObjectInfo(resource->GetVoiceData().GetHandleObjectInfo());
    line.mbNoAnim = resource->mbNoAnim;
    line.mFlags = resource->mFlags;
    return true;
}

LanguageResource* ClassicDialogLines::FindLanguageResource(int id)
{
    return GameLine(id);
}

// When it answers false, length keeps the caller's value.
bool ClassicDialogLines::GetLanguageResourceLength(int id, float& length)
{
    LanguageResource* line = GameLine(id);
    if (!line)
        return false;
    length = line->GetLength();
    return true;
}

void ClassicDialogLines::SetLanguageResourceShared(int id)
{
    // GetResource points into the database's map, so the flag changes the stored line itself.
    if (LanguageResource* line = GameLine(id))
        line->SetShared(true);
}

DialogTimedText* ClassicDialogLines::CreateTimedText(int runId, const DialogExchange* exchange)
{
    return new TimedText(runId, exchange);
}

void ClassicDialogLines::AdvanceSubtitleOfRun(int runId)
{
    if (Subtitle* subtitle = Subtitle::FindPlayingByDlgInstanceID(runId))
        subtitle->AdvanceToEnd();
}

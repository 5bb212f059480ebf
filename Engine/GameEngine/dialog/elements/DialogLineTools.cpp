/*
 * Checks, exports and renumbers single lines. ParseActingCommands and ExportRow fetch the words
 * from the language database through Words, then pick out the bracketed sections of the text and
 * parse the acting directions with the speaker's name. The export changes only its own copy of the
 * text. SwapLanguageID alone changes the line, replacing the id through which the other two find
 * their words.
 */
#include "acting/directions/ActingCommand.h"
#include "acting/maps/ActorAgentMapper.h"
#include "core/console/ConsoleBase.h"
#include "dialog/elements/DialogLine.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/system/DialogDelimiters.h"
#include "dlg/text/LineText.h"
#include "filesys/FileSysBase.h"
#include "shell/seams/LocalizationSeam.h"

namespace {

struct LineWords {
    String prefix;
    String text;
    bool shared = false;
};

// On failure a new LineWords is returned, so no half-filled result reaches the callers.
LineWords Words(const LanguageResourceProxy& proxy)
{
    LineWords words;
    if (!LocalizationSeam::Get().GetLanguageResource(proxy.mLangID, words.prefix, words.text, words.shared))
        return LineWords();
    return words;
}

// Id 1234 counts as voiced when "1234.vox" or "1234.wav" exists; without a root file system the
// answer is false.
bool VoiceExists(int id)
{
    FileSysBase* files = FileSysBase::GetRoot();
    if (!files)
        return false;
    const String name = String::Format("%d", id);
    return files->ExistFile(name + ".vox") || files->ExistFile(name + ".wav");
}

// Joins "{x}" items with ", ".
void AppendListed(String& list, const String& open, const String& section, const String& close)
{
    if (!list.empty())
        list += ", ";
    list += open + section + close;
}

} // namespace

bool DialogLine::ParseActingCommands(String& errors) const
{
    const LineWords words = Words(mLangResProxy);
    DCArray<String> sections;
    dialog_text::ExtractBracketedText(words.text, sections, dialog_delimiters::kActingOpen,
                                      dialog_delimiters::kActingClose);
    // Replaces whatever errors held. The header is written ahead of the entries and cleared again
    // if none failed, as for a line with no directions at all.
    errors = "The following acting commands failed to parse:\n"
             "-----------------------------------------------------\n";
    bool failed = false;
    for (const String& section : sections) {
        ActingCommand command;
        if (!command.Parse(section, words.prefix)) {
            errors += "- " + section + "\n";
            failed = true;
        }
    }
    if (!failed)
        errors.clear();
    return !failed;
}

void DialogLine::ExportRow(String& out, int number, int width, const uint32_t* options) const
{
    out.clear();
    const LineWords words = Words(mLangResProxy);
    String text = words.text;
    const String& speaker = words.prefix;
    const int id = mLangResProxy.mLangID;
    String comments, act, look, voice;
    const uint32_t flags = options ? *options : 0;
    if (options) {
        // Leaves out empty, which tells the caller there is no row to write.
        if ((flags & eExportOnlyActors) && !ActorAgentMapper::IsActor(speaker))
            return;
        if ((flags & eExportVoiceExists) && VoiceExists(id))
            voice = "EXISTS";
        DCArray<String> remarks;
        dialog_text::ExtractBracketedText(text, remarks, dialog_delimiters::kCommentOpen,
                                          dialog_delimiters::kCommentClose);
        if (flags & eExportListComments) {
            for (const String& remark : remarks)
                AppendListed(comments, "[", remark, "]");
        }
        // Comments are cut before the directions are extracted, because the ranges found below
        // must fit the text they are later removed from.
        if (flags & eExportRemoveComments)
            text = dialog_text::StripBracketedSections(text, dialog_delimiters::kCommentOpen,
                                                       dialog_delimiters::kCommentClose);
        DCArray<String> directions;
        DCArray<dialog_text::Range> ranges;
        dialog_text::ExtractBracketedText(text, directions, dialog_delimiters::kActingOpen,
                                          dialog_delimiters::kActingClose, &ranges);
        // Ranges are only marked in the loop and cut together afterwards, since cutting at once
        // would shift the positions of those still to come.
        DCArray<dialog_text::Range> marked;
        for (int i = 0; i < directions.GetSize(); ++i) {
            ActingCommand command;
            // The result of Parse is not looked at: the direction is sorted by the target and kind
            // the command then holds.
            command.Parse(directions[i], speaker);
            if (command.mTarget == ActingCommand::eTargetLook) {
                if (flags & eExportListLook)
                    AppendListed(look, "{", directions[i], "}");
                if (flags & eExportRemoveLook)
                    marked.Add(ranges[i]);
            } else if (command.mTarget == ActingCommand::eTargetAct) {
                if (flags & eExportListAct)
                    AppendListed(act, "{", directions[i], "}");
                if (flags & eExportRemoveAct)
                    marked.Add(ranges[i]);
            } else if ((flags & eExportRemoveAct) && (flags & eExportRemoveLook) &&
                       command.mKind == ActingCommand::eStop) {
                // A stop aimed at neither look nor act may end either one, so it goes only when
                // both kinds are being removed.
                marked.Add(ranges[i]);
            }
        }
        text = dialog_text::RemoveRanges(text, marked);
    }
    String padded = String::Format("%d", number);
    // Number 7 with width 4 becomes "0007"; a number already wider than that is kept whole.
    while (int(padded.size()) < width)
        padded = "0" + padded;
    out = String::Format("%d", id) + "\t" + GetResourceName() + "\t" + speaker + "\t" + text + "\t" + padded + "\t" +
          (words.shared ? "true" : "false");
    // Optional columns follow the flags, not their content, so an empty one still gets its tab and
    // rows exported with the same options line up.
    if (flags & eExportListComments)
        out += "\t" + comments;
    if (flags & eExportListAct)
        out += "\t" + act;
    if (flags & eExportListLook)
        out += "\t" + look;
    if (flags & eExportVoiceExists)
        out += "\t" + voice;
}

int DialogLine::SwapLanguageID(int oldId, int newId)
{
    ConsolePrintf(0, nullptr, "Swap\n");
    // The caller can tell from the returned id whether a swap took place: it equals oldId exactly
    // when newId was stored.
    const int had = mLangResProxy.mLangID;
    if (had == oldId)
        mLangResProxy.mLangID = newId;
    return had;
}

#pragma once

#include <string>

class DialogResource;

// Classic dialog resources (".dlg") described in a few lines of text. One
// statement per line, '#' starts a comment. Names are the rest of the line;
// N is a language-resource id (a number).
//   dialog NAME             a top-level dialog
//   branch NAME             a branch of the last dialog
//   item NAME               an item of the last branch
//   enter NAME, exit NAME   an item the last branch runs on entering or
//                           leaving it
//   solo NAME               an item of its own (a solo item)
//   exchange                an exchange of the last item (of any list)
//   line N                  a line of the last exchange
//   note NAME               a note of the last exchange, after its lines so
//                           far
//   entry AUTHOR SECONDS CATEGORY TEXT
//                           an entry of that note, stamped at that Unix time;
//                           CATEGORY "-" for none
//   text NAME N             a free text
//   set MEMBER VALUE        a member of the element described last, by its
//                           stored name: of any element mDescriptiveName,
//                           mDependentVisBranch, mhBackgroundChore, mTaskID,
//                           mFlags; of a branch mEnterScript, mExitScript,
//                           mPersistBGChore (0 or 1), mEnterItemID,
//                           mExitItemID; of an item mDispTextProxy (an id),
//                           mPlaybackMode (a name or 0 to 6), mEnterScript,
//                           mExitScript, mExitTrigger, mBranchLink, mbSpoken,
//                           mbFallbackModeOn, mFallbackInput,
//                           mbResetCurExchangeOnBranchReEntry,
//                           mbAllowAutoActing, mbCutscene, mhTexture,
//                           mUserData; of an exchange mDispTextProxy,
//                           mBranchLink, mEnterScript, mExitScript,
//                           mExitTrigger, mhChore, mhTexture
//   style GUIDE [CLASS [GROUP [OVERRIDDEN [USED...]]]]
//                           a style-guide reference of the element described
//                           last (ids as given, flags 0 or 1)
//   rule NAME               a visibility rule of the element described last
//                           with a condition item of that name
//   resource MEMBER VALUE   mProjectID, mResourcePath, mTaskID or
//                           miNextChoreID of the resource
// Each element gets the next unique id from 1 in the order described, and
// ids of its kind in that order too. False with `error` naming the line
// otherwise.
bool BuildDialogResourceFromText(const std::string& text, DialogResource& resource, std::string& error);

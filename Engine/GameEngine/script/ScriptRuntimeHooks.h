#pragma once

// Seams from the script runtime's shutdown to the subsystems above it, which
// install their operations at start-up (ScriptManager::sHooks). A null
// entry does nothing.
struct ScriptRuntimeHooks {
    void (*mpDeleteAllSubtitles)() = nullptr;           // Subtitle::DeleteAll
    void (*mpClearDlgTestCallback)() = nullptr;         // DialogUI::ClearDlgTestCallback
    void (*mpReleaseInputMapperReferences)() = nullptr; // InputMapper::ReleaseAllScriptReferences
    // Empties the subtitle begin-sequence, end-sequence, create and destroy
    // callback lists, deleting each callback the list owns.
    void (*mpClearSubtitleCallbacks)() = nullptr;
    void (*mpClearRolloverCallbacks)() = nullptr;        // Cursor::ClearRolloverCallbacks
    void (*mpDeleteUnreferencedControllers)() = nullptr; // PlaybackController::DeleteUnreferenced
};

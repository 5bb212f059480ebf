/*
 * Bundles one log, a recorder for each listed seam and the objects that install those recorders.
 * Engine code that calls a seam then reaches a recorder, which writes to mLog, and a test reads
 * the result through Calls. The public recorders hold the answers a test may change before it runs
 * the engine. Declaration order carries the lifetime rules: log, then recorders, then installers.
 */
#pragma once

#include <string>
#include <vector>

#include "core/seams/Seam.h"
#include "shell/testing/RecordingActing.h"
#include "shell/testing/RecordingAnimation.h"
#include "shell/testing/RecordingContentSync.h"
#include "shell/testing/RecordingDialog.h"
#include "shell/testing/RecordingDlg.h"
#include "shell/testing/RecordingFrameRender.h"
#include "shell/testing/RecordingInput.h"
#include "shell/testing/RecordingLocalization.h"
#include "shell/testing/RecordingMovie.h"
#include "shell/testing/RecordingNavigation.h"
#include "shell/testing/RecordingProcedural.h"
#include "shell/testing/RecordingRender.h"
#include "shell/testing/RecordingScenes.h"
#include "shell/testing/RecordingScriptRuntime.h"
#include "shell/testing/RecordingServices.h"
#include "shell/testing/RecordingSound.h"
#include "shell/testing/RecordingTypeRegistration.h"
#include "shell/testing/SeamRecorder.h"

// One recorder for every seam, installed for the object's lifetime; the
// implementations installed before come back when it is destroyed.
class RecordingSeams {
public:
    RecordingSeams();
    ~RecordingSeams();
    // A copy's recorders would still refer to the first object's log, and its installers to the
    // first object's recorders.
    RecordingSeams(const RecordingSeams&) = delete;
    RecordingSeams& operator=(const RecordingSeams&) = delete;

    // Returns the live vector, not a snapshot: later calls extend it and Clear empties it.
    const std::vector<std::string>& Calls() const { return mLog.mCalls; }
    // Drops only the logged lines. Answer fields in the recorders and the mOnCall hook keep their
    // values.
    void Clear() { mLog.mCalls.clear(); }

    // Must stay ahead of the recorders: each holds a reference to it, and members are destroyed in
    // reverse order, so the log outlives them.
    SeamRecorder mLog;
    RecordingRender mRender{mLog};
    RecordingFrameRender mFrameRender{mLog};
    RecordingAnimation mAnimation{mLog};
    RecordingSound mSound{mLog};
    RecordingMovie mMovie{mLog};
    RecordingInput mInput{mLog};
    RecordingDlg mDlg{mLog};
    RecordingDialog mDialog{mLog};
    RecordingActing mActing{mLog};
    RecordingLocalization mLocalization{mLog};
    RecordingNavigation mNavigation{mLog};
    RecordingProcedural mProcedural{mLog};
    RecordingServices mServices{mLog};
    RecordingContentSync mContentSync{mLog};
    RecordingScriptRuntime mScript{mLog};
    RecordingScenes mScenes{mLog};
    RecordingTypeRegistration mTypeRegistration{mLog};

private:
    // The installers come last because they point at the recorders above. They are destroyed
    // first, so no recorder is still installed when it goes away. A new seam needs both a recorder
    // above and an installer here.
    ScopedSeam<RenderSeam> mInstallRender{&mRender};
    ScopedSeam<FrameRenderSeam> mInstallFrameRender{&mFrameRender};
    ScopedSeam<AnimationSeam> mInstallAnimation{&mAnimation};
    ScopedSeam<SoundSeam> mInstallSound{&mSound};
    ScopedSeam<MovieSeam> mInstallMovie{&mMovie};
    ScopedSeam<InputSeam> mInstallInput{&mInput};
    ScopedSeam<DlgSeam> mInstallDlg{&mDlg};
    ScopedSeam<DialogSeam> mInstallDialog{&mDialog};
    ScopedSeam<ActingSeam> mInstallActing{&mActing};
    ScopedSeam<LocalizationSeam> mInstallLocalization{&mLocalization};
    ScopedSeam<NavigationSeam> mInstallNavigation{&mNavigation};
    ScopedSeam<ProceduralSeam> mInstallProcedural{&mProcedural};
    ScopedSeam<ServicesSeam> mInstallServices{&mServices};
    ScopedSeam<ContentSyncSeam> mInstallContentSync{&mContentSync};
    ScopedSeam<ScriptRuntimeSeam> mInstallScript{&mScript};
    ScopedSeam<SceneSeam> mInstallScenes{&mScenes};
    ScopedSeam<TypeRegistrationSeam> mInstallTypeRegistration{&mTypeRegistration};
};

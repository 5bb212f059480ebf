/*
 * Takes the place of the render device in shell tests: nothing is drawn, and the calls that act
 * leave a line in the shared log. Answers come from public fields a test sets beforehand, such as
 * the device result, the resolution and the set of textures that load. Loading and drawing a
 * texture are linked through mLastTexture, because the handle given back is empty and cannot name
 * the texture. mOnPresent lets a test act in the middle of a frame.
 */
#pragma once

#include <functional>
#include <set>
#include <string>

#include "shell/seams/RenderSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the RenderSeam into the shared log (see SeamRecorder).
class RecordingRender : public RenderSeam {
public:
    explicit RecordingRender(SeamRecorder& log) : mLog(log) {}
    void Z6RenderStateBlockInitFieldTable() override { mLog.Note("Z6RenderStateBlock::InitFieldTable"); }
    void Z6SamplerStateBlockInitFieldTable() override { mLog.Note("Z6SamplerStateBlock::InitFieldTable"); }
    bool CreateDevice(void* window) override
    {
        // A pointer is logged only as "handle" or "null", so the line does not depend on the
        // window's address.
        mLog.Note("RenderDevice::CreateDevice", static_cast<const void*>(window));
        return mbCreateDeviceResult;
    }
    void ClearConfigurationTable() override { mLog.Note("RenderDevice::ClearConfigurationTable"); }
    void BuildConfigurationTable() override { mLog.Note("RenderDevice::BuildConfigurationTable"); }
    void ResetResolutionState() override { mLog.Note("RenderDevice::ResetResolutionState"); }
    // Only logs: mbWindowed keeps its value, so IsWindowed answers as before. ToggleWindowed is
    // the call that changes the field.
    void SetWindowed(bool windowed) override { mLog.Note("RenderDevice::SetWindowed", windowed); }
    bool IsWindowed() override { return mbWindowed; }
    // The argument is only logged; the flag flips whether store is true or false.
    void ToggleWindowed(bool store) override
    {
        mLog.Note("RenderDevice::ToggleWindowed", store);
        mbWindowed = !mbWindowed;
    }
    void SetWindowSize(const Vector2& size) override { mLog.Note("RenderDevice::SetWindowSize", size); }
    void GetResolution(int& width, int& height) override
    {
        mLog.Note("RenderDevice::GetResolution");
        width = mResolutionWidth;
        height = mResolutionHeight;
    }
    bool GetForceAspect() override { return mbForceAspect; }
    void GetViewportRect(Rect& out) override
    {
        mLog.Note("RenderDevice::GetViewportRect");
        out = mViewportRect;
    }
    // The pictures are left out of the log, so a test sees that the cursor was rendered but not
    // with what.
    void RenderCursor(std::span<const CursorPicture>) override { mLog.Note("RenderDevice::RenderCursor"); }
    void ClearProjectionCameras() override { mLog.Note("ProjectionCameras::Clear"); }
    void SetScaledFrameBufferEnabled(bool enabled) override
    {
        mLog.Note("RenderDevice::SetScaledFrameBufferEnabled", enabled);
    }
    void SetScaledFrameBufferFactor(float factor) override
    {
        mLog.Note("RenderDevice::SetScaledFrameBufferFactor", factor);
    }
    void Shutdown() override { mLog.Note("RenderDevice::Shutdown"); }
    void ReleaseResolutionTargets() override { mLog.Note("RenderDevice::ReleaseResolutionTargets"); }
    void Z6EffectSkinningInterfaceShutdownCache() override { mLog.Note("Z6EffectSkinningInterface::ShutdownCache"); }

    void ResetFrameStats() override { mLog.Note("RenderDevice::ResetFrameStats"); }
    bool IsDeviceLost() override { return mbDeviceLost; }
    void Present() override
    {
        mLog.Note("RenderDevice::Present");
        // Runs after the line is logged, so calls made by the callback stand behind
        // RenderDevice::Present in the log.
        if (mOnPresent)
            mOnPresent();
    }
    void ClearFrame() override { mLog.Note("RenderDevice::ClearFrame"); }
    void BeginScene() override { mLog.Note("RenderDevice::BeginScene"); }
    void EndScene() override { mLog.Note("RenderDevice::EndScene"); }
    void EffectManagerFrameUpdate() override { mLog.Note("EffectManagerFrameUpdate"); }
    bool BeginViewport(int index) override
    {
        mLog.Note("RenderDevice::BeginViewport", index);
        return true;
    }
    void EndViewport() override { mLog.Note("RenderDevice::EndViewport"); }
    // The log line carries the device's name for the call, not the seam's, so tests must look for
    // SetRenderStateBlock.
    void SetOverlayRenderStateBlock() override { mLog.Note("RenderDevice::SetRenderStateBlock"); }
    void Z6EffectSkinningInterfaceResetMatrixCache() override
    {
        mLog.Note("Z6EffectSkinningInterface::ResetMatrixCache");
    }
    // Loads the names in mLoadableTextures.
    bool LoadTexture(const String& name, HandleBase& out) override
    {
        mLog.Note("Handle<Z6Texture>::GetObject", name);
        // The handle stays empty even when the load succeeds; success is told by the return value
        // alone.
        out.Clear();
        // Remembered for a failed load too, so it is the last texture asked for, not the last one
        // found.
        mLastTexture = name;
        return mLoadableTextures.count(name.ToStdString()) != 0;
    }
    // Logs the name from the latest LoadTexture in place of the handle, then scale and depth.
    // After loading "a.tex", a draw with scale 1 and depth 0.5 ends in ("a.tex", 1, 0.5). Handle
    // and colour are ignored.
    void RenderFullscreenTexture(const HandleBase&, const Color&, float scale, float depth) override
    {
        mLog.Note("RenderDevice::RenderFullscreenTexture", mLastTexture, scale, depth);
    }

    bool mbDeviceLost = false;
    std::set<std::string> mLoadableTextures;
    String mLastTexture;
    // Called inside the calls: a test's way to act in the middle of a frame.
    std::function<void()> mOnPresent;
    // Set to false to make CreateDevice report a failure; the call is logged either way.
    bool mbCreateDeviceResult = true;
    bool mbWindowed = true;
    // GetResolution reports 0 by 0 until a test sets both fields.
    int mResolutionWidth = 0;
    int mResolutionHeight = 0;
    bool mbForceAspect = false;
    Rect mViewportRect;

private:
    SeamRecorder& mLog;
};

/*
 * Captures one presented frame and writes it to disk as a PNG. The request lives in static state,
 * which the call after each present compares with the frame number. Once the frame is reached, the
 * request is closed, the front buffer is copied through a system memory surface into PNG bytes,
 * and those go to the file. Success and failure both end in a console line and a quit message. A
 * request still open at shutdown is reported instead.
 */
#include "render/device/RenderScreenshot.h"

#include <algorithm>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxSystem.h"
#include "Platform/image/PngFile.h"
#include "Platform/os/DiskFile.h"
#include "render/device/RenderDevice.h"
#include "shell/window/GameWindow.h"

void RenderScreenshot::Request(int frame, const std::string& path)
{
    // An empty path is stored as frame -1, which IsRequested reads as no request. Clearing sbDone
    // below lets a later request run after an earlier one was finished.
    sFrame = path.empty() ? -1 : frame;
    sPath = path;
    sbDone = false;
}

bool RenderScreenshot::CapturePng(std::string& png, std::string& error)
{
    GfxDevice* device = RenderDevice::GetDevice();
    GfxSystem* system = RenderDevice::State().mD3D;
    if (!device || !system) {
        error = "no render device";
        return false;
    }
    // The device keeps the last presented picture at the top left of a
    // display-sized surface; the back buffer's part of it is the frame.
    GfxDisplayMode mode;
    if (GfxFailed(system->GetAdapterDisplayMode(RenderDevice::State().mAdapter, mode)) || mode.mWidth == 0 ||
        mode.mHeight == 0) {
        error = "the display mode is unknown";
        return false;
    }
    GfxRef<GfxSurface> surface;
    if (GfxFailed(device->CreateOffscreenPlainSurface(mode.mWidth, mode.mHeight, eFormatA8R8G8B8, ePoolSystemMem,
                                                      surface.ReleaseAndGetAddressOf())) ||
        GfxFailed(device->GetFrontBufferData(surface.Get()))) {
        error = "the device cannot read the presented picture";
        return false;
    }
    GfxLockedRect locked;
    if (GfxFailed(surface->LockRect(locked, nullptr, 0))) {
        error = "the picture cannot be read";
        return false;
    }
    ConstSurfaceView view;
    view.mFormat = eFormatA8R8G8B8;
    // Negative sizes become 0 before the unsigned cast, and the display size is the upper bound
    // because the surface has no more pixels. A back buffer 2560 wide on a 1920 wide display gives
    // 1920.
    view.mWidth = std::min(uint32_t(std::max(RenderDevice::State().mBackbufferWidth, 0)), mode.mWidth);
    view.mHeight = std::min(uint32_t(std::max(RenderDevice::State().mBackbufferHeight, 0)), mode.mHeight);
    view.mpData = static_cast<const uint8_t*>(locked.mpBits);
    view.mPitch = size_t(locked.mPitch);
    std::vector<uint8_t> bytes;
    // An empty view stops before the PNG writer and so sets no error text; the check below then
    // supplies one.
    const bool written = view.mWidth > 0 && view.mHeight > 0 && PngFile::Write(view, bytes, &error);
    // Unlocking comes before the failure return so that both outcomes release the lock. The view
    // points into locked memory and must not be read after this.
    surface->UnlockRect();
    if (!written) {
        if (error.empty())
            error = "the back buffer is empty";
        return false;
    }
    png.assign(bytes.begin(), bytes.end());
    return true;
}

void RenderScreenshot::AfterPresent(int frameNumber)
{
    // A later frame also counts: with frame 10 asked for and 12 the next one presented, 12 is
    // captured.
    if (!IsRequested() || frameNumber < sFrame)
        return;
    // The request is closed before the capture, so a failure is reported once and not tried again
    // at the next present.
    sbDone = true;
    std::string png;
    std::string error;
    if (CapturePng(png, error)) {
        DiskFile file;
        // A short write or a failed close counts as failure too, since either can leave an
        // incomplete file.
        if (file.Open(sPath, DiskFile::eModeWrite) &&
            file.Write(png.data(), int64_t(png.size())) == int64_t(png.size()) && file.Close())
            ConsolePrintf(0, "Render", "Screenshot of frame %d written to \"%s\"\n", frameNumber, sPath.c_str());
        else
            error = "the file cannot be written";
    }
    if (!error.empty())
        ConsolePrintf(0, "Render", "Screenshot of frame %d not written to \"%s\": %s\n", frameNumber, sPath.c_str(),
                      error.c_str());
    GameWindow::PostQuit();
}

void RenderScreenshot::ReportMissed(int lastFrameNumber)
{
    if (IsRequested())
        ConsolePrintf(0, "Render", "Screenshot not written to \"%s\": the run ended at frame %d, before frame %d\n",
                      sPath.c_str(), lastFrameNumber, sFrame);
}

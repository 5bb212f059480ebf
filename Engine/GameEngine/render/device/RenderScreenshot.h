#pragma once

#include <string>

// A picture of one presented frame written as a PNG, asked for on the
// command line (`--screenshot FRAME FILE`) so that runs without a display can
// be looked at and compared. Once written (or refused) the engine is asked
// to quit, so a screenshot run ends by itself. Main thread only.
class RenderScreenshot {
public:
    // The picture of the first frame presented at or after `frame` goes to
    // `path`; a negative frame or an empty path asks for none.
    static void Request(int frame, const std::string& path);
    static bool IsRequested() { return sFrame >= 0 && !sbDone; }
    // After each present: takes the picture once the frame is reached.
    static void AfterPresent(int frameNumber);
    // At shutdown: one line when the frame was never reached.
    static void ReportMissed(int lastFrameNumber);

    // The presented picture at the back buffer's size as PNG bytes; false
    // with the reason without a device or when the device cannot read it.
    static bool CapturePng(std::string& png, std::string& error);

private:
    static inline int sFrame = -1;
    static inline std::string sPath;
    static inline bool sbDone = false;
};

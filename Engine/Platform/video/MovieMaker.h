#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Makes our own movies, for the tool, the tests and the sample game: Matroska
// with FFV1 video (lossless, full-range 4:2:0, with or without an alpha
// plane) and an optional FLAC sine tone. The picture is drawn, not taken from
// anywhere: four colour fields across the upper three quarters and a bar that
// moves along the lower quarter; with alpha, the left half is opaque and the
// right half partly transparent.
class MovieMaker {
public:
    struct Options {
        int mWidth = 64;
        int mHeight = 48;
        int mFrames = 30;
        int mFramesPerSecond = 30;
        bool mbAlpha = false;
        // 0: no sound.
        int mToneHz = 0;
        int mSoundRate = 48000;
        // FFmpeg's name of the video encoder: tests make movies the engine
        // must refuse with another one that takes the same planes.
        const char* mpVideoEncoder = "ffv1";
    };

    // Full-range BT.601, the inverse of what the movie effect computes.
    static void RgbToYuv(const uint8_t rgb[3], uint8_t yuv[3]);
    // What frame `frame` (from 0) shows at a pixel: its colour and alpha.
    static void DrawnPixel(const Options& options, int frame, int x, int y, uint8_t rgb[3], uint8_t* alpha);
    // The colour fields, left to right.
    static const uint8_t kFieldColours[4][3];
    // Rows from the top that the colour fields fill (the bar runs below).
    static int FieldRows(const Options& options) { return options.mHeight * 3 / 4; }

    // False, with the reason, for options out of range (sizes 1 to 8192,
    // 1 to 100000 frames, 1 to 240 fps, a tone below half the sound rate).
    static bool Make(const Options& options, std::vector<uint8_t>& out, std::string& error);
    // Written to a temporary file beside `path`, then renamed over it.
    static bool MakeFile(const Options& options, const std::string& path, std::string& error);
};

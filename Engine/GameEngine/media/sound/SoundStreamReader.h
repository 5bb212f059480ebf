#pragma once

#include <memory>

#include "core/text/String.h"
#include "Platform/audio/AudioStream.h"

// A sound file read as it plays, for the sound library's loader thread: a
// RIFF wave (8- or 16-bit PCM) or Ogg Vorbis, told apart by their first
// bytes, from `offset` bytes into the file ("aud" files hold their Vorbis
// data behind a header). Files are read through the sound system's file
// callbacks (under their lock, any thread). More than two channels are
// down-mixed (AudioDownmix.h); Vorbis channels are first put in WAVE order.
std::unique_ptr<AudioStreamReader> MakeSoundStreamReader(const String& name, int offset);

// Whether a file is read as it plays: Ogg Vorbis and "aud" files always
// (decoding them whole is what would stall a frame), wave files larger than
// kStreamWaveBytes (a smaller one is copied whole: less pool than a stream's
// chunks, and it plays on several channels at once). Other files are decoded
// whole. Looks at the name, and for a wave at its size.
constexpr uint32_t kStreamWaveBytes = 1u << 20;
bool IsStreamableSoundName(const String& name);
bool ShouldStreamSoundFile(const String& name);

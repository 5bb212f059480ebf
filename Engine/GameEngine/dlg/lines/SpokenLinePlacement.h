#pragma once

#include "containers/DCArray.h"
#include "core/text/String.h"

class Chore;

// A spoken line as both dialog systems lay it on a chore: the chore agent
// that speaks it, the line resource the chore plays there ("<id>.langres" of
// a classic line, "<id>.lang" of a node-graph one: binding it gives the
// controller its voice, lip sync and subtitle), the text and speaker whose
// pause directions time it, and its length when known.
struct SpokenLine {
    String mAgentName;
    String mResourceName;
    String mText;
    String mPrefix;
    float mLength = 0.0f;
    bool mbHasLength = false;
    // A line whose text cannot be had still times the lines after it by its
    // pauses, but is not placed.
    bool mbExists = false;
};

// Lays the lines back to back on the chore's timeline, each as one resource
// of its line on its speaker's agent (which the chore must already have; a
// line whose agent it lacks is left out). A pause direction at a line's very
// start waits before it, any other after it; without pauses a short random
// gap parts two lines. Each resource's clock and contribution are keyed to
// its block, so that it is heard and shown there only. The number of lines
// placed.
int PlaceSpokenLines(Chore& chore, const DCArray<SpokenLine>& lines);

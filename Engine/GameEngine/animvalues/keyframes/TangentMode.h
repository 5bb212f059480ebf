#pragma once

// How a curve leaves and enters a key. The numbers are stored in animation
// and chore files.
enum TangentMode : int {
    eTangentUnknown = 0, // not set: sampled as if both neighbours were extrapolated in a line
    eTangentStepped = 1, // the value holds until the next key
    eTangentKnot = 2,    // a straight line to the next key when that key is a knot too
    eTangentSmooth = 3,  // the neighbouring keys shape the curve
    eTangentFlat = 4,    // zero slope at the key
};

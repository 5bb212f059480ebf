#pragma once

// The one fixed record every solve gets, in its stored order.
struct CCDSolverSettings {
    // Passes over all chains in one iteration.
    int mChainPasses = 1;
    // Solve each chain to the end before the next one instead of turning all
    // chains a step at a time.
    bool mChainsApart = false;
    int mMaxIterations = 10;
    // A chain whose end bone is this close to its goal is met.
    float mGoalTolerance = 0.001f;
    // An iteration that lowers the summed squared miss by less than this
    // share of it ends the solve: the chains cannot get closer.
    float mMinImprovement = 0.00001f;
    // Turns smaller than this (radians) are left out.
    float mMinTurn = 0.00001f;
    // Shorter vectors count as zero (a bone without length, an end bone on
    // the joint).
    float mMinLength = 0.0001f;
    // The most a joint turns in one step (radians), so that far targets are
    // reached by the whole chain instead of its first joint alone.
    float mMaxTurn = 0.5f;
    // How much of a turn past a limit is kept (0: limits are hard).
    float mLimitSoftness = 0.0f;
};

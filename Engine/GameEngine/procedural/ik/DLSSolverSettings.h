#pragma once

// The one fixed record every solve gets, in its stored order.
struct DLSSolverSettings {
    // Damped steps in one iteration.
    int mStepsPerIteration = 1;
    // Solve each group of chains that share joints to the end before the next
    // one instead of stepping all groups together (the result is the same;
    // only the iteration count reported differs).
    bool mGroupsApart = false;
    int mMaxIterations = 10;
    // A chain whose end bone is this close to its goal is met.
    float mGoalTolerance = 0.001f;
    // An iteration that lowers the summed squared miss by less than this
    // share of it ends the solve: the chains cannot get closer.
    float mMinImprovement = 0.00001f;
    // A step whose largest joint turn (radians) is below this ends the solve.
    float mMinTurn = 0.00001f;
    // Shorter levers count as zero (a bone without length, an end bone on
    // the joint).
    float mMinLength = 0.0001f;
    // The most an end bone is asked to move in one step, so that far targets
    // are approached along the way instead of by one wild turn.
    float mMaxStep = 0.5f;
    // How much of a turn past a limit is kept (0: limits are hard).
    float mLimitSoftness = 0.0f;
};

#pragma once

// The pending transitions of a run, highest priority first; the run time
// acts on the front one. So far only what the data model's visitors queue.
class DlgTransitionQueue {
public:
    // The kinds, with the priority their producers give them.
    enum Kind : int { eJump = 1, eEvaluationStop = 2, eStop = 3, eHalt = 4 };
    enum Priority : int {
        eJumpPriority = 500,
        eEvaluationStopPriority = 500,
        eStopPriority = 1000,
        eHaltPriority = 2000
    };

    virtual ~DlgTransitionQueue() = default;
    // Queues a transition behind those of equal or higher priority.
    virtual void Add(int kind, int priority) = 0;
};

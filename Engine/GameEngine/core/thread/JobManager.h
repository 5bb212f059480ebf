#pragma once

#include <cstdint>

class JobSet;

// Runs batches of jobs (the archive reader's chunk inflation) in parallel.
class JobManager {
public:
    virtual ~JobManager() = default;
    virtual JobSet* CreateJobSet() = 0;
};

// A batch of jobs the caller waits for. Protocol: Begin(n); per job either
// AddInflateJob or CompleteJob; Wait before touching any destination.
class JobSet {
public:
    virtual ~JobSet() = default;
    virtual void Begin(int count) = 0;
    // Waits for the jobs submitted so far; false when any job of the batch failed.
    virtual bool Wait() = 0;
    // Counts one job as done without work.
    virtual void CompleteJob() = 0;
    // Inflates sourceBytes of raw deflate data into exactly destinationCapacity
    // bytes; a corrupt, truncated or short stream fails the job.
    virtual void AddInflateJob(const void* source, uint32_t sourceBytes, void* destination,
                               uint32_t destinationCapacity) = 0;
    virtual bool HasFailed() const = 0;
    virtual int GetFailedCount() const = 0;
};

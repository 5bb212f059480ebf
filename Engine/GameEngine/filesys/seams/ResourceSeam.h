#pragma once

#include <set>

#include "core/seams/Seam.h"
#include "core/text/String.h"

// What the resource cache (resource/) provides to the libraries below it:
// forgetting the files of an unmounted archive, and the loading progress
// while a stream is read (meta/). The stand-in is a process without a
// cache: nothing to forget, no progress shown. Main thread.
class ResourceSeam : public Seam<ResourceSeam> {
public:
    // Unloads the cached objects of those files (lower-cased names) of a
    // child directory being unmounted.
    virtual void ObjCacheMgrUnloadUnmountedFiles(const std::set<String>& /*names*/) {}
    // Called as a stream reads its blocks: the loading display moves on.
    virtual void ObjCacheMgrReportSerializeProgress() {}
};

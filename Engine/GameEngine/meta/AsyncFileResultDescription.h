#pragma once

#include "filesys/AsyncFileRequest.h"
#include "meta/GetMetaClassDescription.h"

// The record a file request's callbacks receive: size and lifecycle only,
// which is all the callbacks' typed value needs.
VELMORA_META_DESCRIBED_ELSEWHERE(AsyncFileResult, "AsyncFileResult");

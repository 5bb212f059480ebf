#pragma once

#include "dialog/localization/LanguageResourceProxy.h"
#include "meta/GetMetaClassDescription.h"

// A proxy's cached copy of its line: size and lifecycle only (no member is
// reflected; only the proxy's id is stored).
VELMORA_META_DESCRIBED_ELSEWHERE(LanguageResourceProxy::ModRes, "LanguageResourceProxy::ModRes");

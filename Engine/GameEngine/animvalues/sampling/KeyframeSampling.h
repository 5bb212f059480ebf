#pragma once

// The sampling rules of every value type a keyframed value is made for. A new
// value type adds its rules header here.
#include "animvalues/sampling/FieldSampling.h"
#include "animvalues/sampling/HandleSampling.h"
#include "animvalues/sampling/IntegerSampling.h"
#include "animvalues/sampling/NumberSampling.h"
#include "animvalues/sampling/PhonemeSampling.h"
#include "animvalues/sampling/RotationSampling.h"
#include "animvalues/sampling/TextSampling.h"
#include "animvalues/sampling/TruthSampling.h"
#include "animvalues/sampling/VertexSampleSampling.h"

/*
 * Defines the defaulted constructor and destructor of RecordingSeams out of line.
 */
#include "shell/testing/RecordingSeams.h"

RecordingSeams::RecordingSeams() = default;
RecordingSeams::~RecordingSeams() = default;

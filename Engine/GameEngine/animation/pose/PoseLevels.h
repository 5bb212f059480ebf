#pragma once

class PoseScratch;
class SkeletonPose;

// One priority level of the pose walk combined: per bone, the translations of
// its poses weighted by each pose's contribution over the level's sum
// (`sums`), the rotations likewise but each term turned to the side of the
// running sum and not normalised, and the largest contribution. The level
// covers every bone when each of its poses does. `level` is constructed for
// the skeleton; false when no memory could be had.
bool MakeLevelResult(PoseScratch& scratch, const SkeletonPose* poses, int count, const float* sums,
                     SkeletonPose& level);

// The pose's contributions after a level closes: the level's own when it
// covers every bone, otherwise each raised to the level's.
void MergeLevelContributions(SkeletonPose& pose, const SkeletonPose& level);

// The level results (highest priority first) layered into the pose: the
// lowest as it is, then each higher one by its contribution over the pose's.
void LayerLevelResults(const SkeletonPose* levels, int count, SkeletonPose& pose);

#pragma once
// What both step floors (tobble-step-floor on X11, its Windows build under Wine) put on screen:
// the picture our saver shows and the steps of its wipes, at the speed the bench runs ours at.

namespace floorplan {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
// A wipe moves a band of four lines by one line a step, a step every 5 ms from its start.
constexpr int kBand = 4;
constexpr int kStepMs = 5;
// Seconds from the start to each picture change (two wipes each), as ours makes them.
constexpr int kChanges[] = {10, 30};

}  // namespace floorplan

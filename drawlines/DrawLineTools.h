// The drawing tools' codes as the chart view's drawing commands set them and the drawn lines
// store them, which of them are placed with one click, and the palette command of each. Read by
// the drawn-line managers, the line-tool engines and the chart view.
#pragma once

namespace linetool {

inline constexpr int kSegment = 0, kHorizontal = 1, kVertical = 2, kUp45 = 3, kParallel = 4, kSpeedLines = 5,
                     kGannFan = 7, kGoldenSection = 8, kPercent = 10, kRegressionBand = 11,
                     kRegressionChannel = 12, kCycleLines = 14, kFibCycle = 15, kUpArrow = 19, kDownArrow = 20,
                     kRectangle = 21, kText = 22, kTrendLine = 24, kDown45 = 25, kSine = 26, kArc = 27,
                     kComplexPercent = 28, kNorthEastArrow = 29, kNorthWestArrow = 30, kSouthEastArrow = 31,
                     kSouthWestArrow = 32, kEraser = 33, kNone = 34;

// Whether the tool places its line with one click (one anchor): the horizontal and vertical
// lines, up and down 45 degrees, the Fibonacci cycle, the six arrows and the text.
bool IsSingleAnchorTool(int type);
// The six arrows (drawn by an XOR blit of a 16 x 16 cell at the anchor).
bool IsArrow(int type);
// A tool that draws a line (0 to 32); the eraser, "no tool" and -1 are not.
inline bool IsDrawingTool(int type) { return type >= 0 && type <= 32; }
// The palette command of a tool (700 for the segment, ..., 726 for the eraser); 0 for others.
int ToolCommand(int type);

}  // namespace linetool

/*
 * Classifies tool codes and maps them to palette commands by switch, range test and table lookup.
 */
#include "drawlines/DrawLineTools.h"

#include <array>

namespace linetool {

bool IsSingleAnchorTool(int type) {
  switch (type) {
    case kHorizontal:
    case kVertical:
    case kUp45:
    case kFibCycle:
    case kText:
    case kDown45: return true;
    default: return IsArrow(type);
  }
}

bool IsArrow(int type) {
  return type == kUpArrow || type == kDownArrow || (type >= kNorthEastArrow && type <= kSouthWestArrow);
}

int ToolCommand(int type) {
  // The index is the tool code; unassigned codes such as 6 and 9 hold 0, the same answer as codes
  // out of range.
  static constexpr std::array<int, 34> kCommands = {
      700, 702, 703, 705, 701, 709, 0,   710, 711, 0,   712, 716, 717, 0,   714, 715, 0,
      0,   0,   720, 723, 704, 718, 719, 699, 706, 707, 708, 713, 721, 722, 724, 725, 726};
  return type >= 0 && type < int(kCommands.size()) ? kCommands[std::size_t(type)] : 0;
}

}  // namespace linetool

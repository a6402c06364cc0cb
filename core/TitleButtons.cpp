/*
 * Layouts reuse a picture and caption under different button ids: picture 302 with text 6140 is
 * button 21, 27 or 34. The Button helper sets both reserved fields to -1 and leaves the text
 * empty.
 */
#include "core/TitleButtons.h"

namespace {
TitleButtonDef Button(int id, int bitmap, int text) { return {id, bitmap, text, -1, -1, CString()}; }
}  // namespace

const std::array<TitleButtonDef, 7> TitleButtonsA = {
    Button(21, 302, 6140), Button(16, 186, 6125), Button(15, 185, 6124), Button(18, 303, 6126),
    Button(17, 304, 6127), Button(36, 605, 6128), Button(26, 606, 4158),
};
const std::array<TitleButtonDef, 2> TitleButtonsB = {
    Button(27, 302, 6140),
    Button(26, 606, 4158),
};
const std::array<TitleButtonDef, 7> TitleButtonsC = {
    Button(34, 302, 6140), Button(29, 186, 6125), Button(28, 185, 6124), Button(31, 303, 6126),
    Button(30, 304, 6127), Button(26, 606, 4158), Button(36, 606, 4158),
};

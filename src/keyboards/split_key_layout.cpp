/*
 * Places each split-keyboard key button on the page and in the picker. SplitKeyRectsAnsi holds the
 * page rectangles. SplitKeyRectsIso is copied from it at static initialization, with left Shift
 * narrowed and key 64 filled in. SplitPageKeyPlace picks a table by layout and starts from the
 * face in kAnsiFaces. For ISO it then overrides key 64, backslash, Enter and left Shift.
 * SplitPickerKeyPlace moves that result left.
 */
#include "keyboards/split_key_layout.h"

namespace {

// Faces of the ANSI layout by key index; key 64 has none there.
constexpr std::array<UINT, SPLIT_KEY_COUNT> kAnsiFaces{
    168, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132,
    132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 134, 145, 132, 132, 132,
    132, 132, 132, 132, 132, 132, 132, 132, 132, 133, 136, 135, 132, 132, 132, 132, 132, 132, 132,
    132, 132, 132, 132, 137, 132, 141, 0,   132, 132, 132, 132, 132, 132, 132, 132, 132, 132, 143,
    132, 140, 140, 140, 144, 144, 142, 142, 142, 139, 139, 139, 139, 139, 139};

// These rectangles replace the table entries for ISO in SplitPageKeyPlace. For left Shift,
// kIsoLeftShift is what the page uses, not SplitKeyRectsIso's entry for that key.
constexpr SplitKeyRect kIsoBackslash{997, 214, 1035, 257};
constexpr SplitKeyRect kIsoEnter{1041, 159, 1100, 256};
constexpr SplitKeyRect kIsoLeftShift{183, 267, 236, 310};
constexpr UINT kIsoBackslashFace = 132;
constexpr UINT kIsoEnterFace = 174;
constexpr UINT kIsoShiftFace = 179;
constexpr std::size_t kEnterKey = 61;
constexpr std::size_t kLeftShiftKey = 63;

} // namespace

const std::array<SplitKeyRect, SPLIT_KEY_COUNT> SplitKeyRectsAnsi{{
    {113, 324, 153, 394},   {115, 99, 152, 140},    {115, 154, 152, 197},   {115, 210, 151, 253},
    {115, 266, 151, 308},   {115, 43, 151, 85},     {183, 43, 220, 85},     {240, 43, 276, 85},
    {296, 43, 332, 85},     {352, 43, 389, 85},     {426, 43, 462, 85},     {482, 43, 518, 85},
    {700, 44, 736, 86},     {756, 44, 793, 86},     {827, 44, 863, 86},     {883, 44, 919, 86},
    {939, 44, 975, 86},     {996, 45, 1032, 86},    {1066, 45, 1102, 86},   {1122, 45, 1158, 87},
    {183, 100, 220, 141},   {240, 100, 276, 141},   {296, 100, 332, 141},   {352, 100, 388, 141},
    {409, 100, 445, 141},   {465, 100, 501, 141},   {521, 100, 557, 141},   {672, 101, 708, 142},
    {728, 101, 764, 142},   {785, 101, 820, 142},   {841, 101, 877, 142},   {897, 101, 933, 142},
    {953, 101, 989, 143},   {1010, 101, 1101, 143}, {183, 155, 247, 196},   {267, 155, 303, 197},
    {324, 155, 359, 197},   {380, 155, 416, 197},   {436, 155, 472, 197},   {492, 155, 528, 197},
    {643, 156, 679, 198},   {699, 156, 735, 198},   {756, 156, 791, 198},   {812, 156, 848, 198},
    {868, 156, 904, 198},   {925, 156, 960, 198},   {981, 156, 1017, 198},  {1038, 158, 1102, 199},
    {1122, 102, 1158, 199}, {184, 211, 261, 252},   {282, 211, 317, 253},   {339, 211, 374, 253},
    {395, 211, 430, 253},   {451, 211, 486, 253},   {508, 211, 543, 253},   {658, 212, 693, 254},
    {714, 212, 749, 254},   {771, 212, 806, 254},   {827, 212, 862, 254},   {883, 212, 918, 254},
    {940, 212, 974, 254},   {997, 214, 1100, 255},  {1122, 213, 1157, 255}, {183, 267, 289, 308},
    {0, 0, 0, 0},           {310, 267, 345, 308},   {366, 267, 402, 308},   {423, 267, 458, 309},
    {479, 267, 514, 309},   {535, 267, 571, 309},   {686, 268, 721, 309},   {742, 268, 777, 310},
    {798, 268, 834, 310},   {855, 268, 890, 310},   {911, 268, 946, 310},   {967, 269, 1101, 310},
    {1122, 269, 1158, 311}, {181, 324, 235, 394},   {251, 324, 306, 395},   {322, 324, 376, 395},
    {392, 325, 573, 395},   {642, 326, 822, 396},   {838, 326, 878, 396},   {894, 326, 934, 396},
    {951, 326, 991, 396},   {1007, 327, 1047, 354}, {1063, 327, 1103, 354}, {1120, 327, 1160, 354},
    {1007, 369, 1047, 396}, {1063, 369, 1103, 396}, {1120, 369, 1160, 396},
}};

// SplitKeyRectsAnsi is defined above with constant initializers, so it is already filled when this
// lambda copies it.
const std::array<SplitKeyRect, SPLIT_KEY_COUNT> SplitKeyRectsIso = [] {
    std::array<SplitKeyRect, SPLIT_KEY_COUNT> rects = SplitKeyRectsAnsi;
    // The right edge moves from 289 to 233, and key 64 takes 254 to 289 in the freed space.
    rects[kLeftShiftKey] = {183, 267, 233, 308};
    rects[SPLIT_ISO_EXTRA_KEY] = {254, 267, 289, 308};
    return rects;
}();

SplitKeyPlace SplitPageKeyPlace(std::size_t keyIndex, int layoutCode) {
    // An out-of-range index gets the default place: a zero rectangle, face 0, not shown.
    if (keyIndex >= SPLIT_KEY_COUNT)
        return {};
    const bool iso = isIsoLayout(layoutCode);
    SplitKeyPlace place{(iso ? SplitKeyRectsIso : SplitKeyRectsAnsi)[keyIndex], kAnsiFaces[keyIndex], true};
    // Handled before the ANSI return. The ANSI layout therefore also gets the ISO face for key 64,
    // but with shown false.
    if (keyIndex == SPLIT_ISO_EXTRA_KEY) {
        place.face = kIsoShiftFace;
        place.shown = iso;
    }
    if (!iso)
        return place;
    switch (keyIndex) {
    case SPLIT_BACKSLASH_KEY:
        place.rect = kIsoBackslash;
        place.face = kIsoBackslashFace;
        break;
    case kEnterKey:
        place.rect = kIsoEnter;
        place.face = kIsoEnterFace;
        break;
    case kLeftShiftKey:
        place.rect = kIsoLeftShift;
        place.face = kIsoShiftFace;
        break;
    default:
        break;
    }
    return place;
}

SplitKeyPlace SplitPickerKeyPlace(std::size_t keyIndex, int layoutCode) {
    SplitKeyPlace place = SplitPageKeyPlace(keyIndex, layoutCode);
    // A zero rectangle, such as key 64 in ANSI or an out-of-range index, stays zero rather than
    // moving to negative x.
    if (place.rect == SplitKeyRect{})
        return place;
    // Only the horizontal edges move. Example: key 5's {115, 43, 151, 85} becomes {48, 43, 84,
    // 85}.
    place.rect.left -= SPLIT_PICKER_SHIFT;
    place.rect.right -= SPLIT_PICKER_SHIFT;
    return place;
}

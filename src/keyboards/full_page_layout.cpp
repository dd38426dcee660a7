/*
 * Builds the rectangles of the 111 tiles in client pixels. The ISO table is computed from row
 * bands, a fixed key width and a fixed pitch, and the ANSI tables are copies of it with a few keys
 * moved. Each table is built once and cached. FullPageKeyRects, FullPageKeyFace and
 * FullPageKeyShown take the same key indexes as FullKeyPositions, so rectangle, face and
 * visibility stay aligned with the key table.
 */
#include "keyboards/full_page_layout.h"

namespace {

// Six rows of keys; the keypad plus and keypad Enter are two rows high.
constexpr int kRowTop[6] = {82, 149, 216, 283, 349, 416};
constexpr int kRowBottom[6] = {142, 209, 276, 343, 409, 475};
// The pitch minus the key width leaves a 7-pixel gap between neighbouring keys in a run.
constexpr int kPitch = 69;
constexpr int kKeyWidth = 62;
// Left edges of the navigation block and of the keypad's four columns.
constexpr int kNavColumn[3] = {1030, 1099, 1168};
constexpr int kPadColumn[4] = {1281, 1350, 1419, 1488};

// Rectangles are {left, top, right, bottom}. The top and bottom come from the row's band.
constexpr KeyRect at(int row, int left, int right) {
    return {left, kRowTop[row], right, kRowBottom[row]};
}
constexpr KeyRect key(int row, int left) {
    return at(row, left, left + kKeyWidth);
}
// The key at a given position in a run that starts at first. Example: run(0, 125, 11) has left 125
// + 11 * 69 = 884 and right 946.
constexpr KeyRect run(int row, int first, int position) {
    return key(row, first + position * kPitch);
}

// Each of the 111 slots is assigned exactly once. Slot 16 is set before 13 to 15, which is
// harmless because no slot is written twice.
FullKeyRects isoRects() {
    FullKeyRects r{};
    r[0] = at(0, 22, 118);
    for (int i = 0; i < 12; ++i)
        r[static_cast<std::size_t>(1 + i)] = run(0, 125, i);
    r[16] = key(0, 953); // Clear, between F12 and the navigation block
    r[13] = key(0, kNavColumn[0]);
    r[14] = key(0, kNavColumn[1]);
    r[15] = key(0, kNavColumn[2]);
    for (int i = 0; i < 4; ++i)
        r[static_cast<std::size_t>(17 + i)] = key(0, kPadColumn[i]);

    for (int i = 0; i < 13; ++i)
        r[static_cast<std::size_t>(21 + i)] = run(1, 22, i);
    r[34] = at(1, 919, 1011);
    for (int i = 0; i < 3; ++i)
        r[static_cast<std::size_t>(35 + i)] = key(1, kNavColumn[i]);
    for (int i = 0; i < 4; ++i)
        r[static_cast<std::size_t>(38 + i)] = key(1, kPadColumn[i]);

    r[42] = at(2, 22, 118);
    for (int i = 0; i < 12; ++i)
        r[static_cast<std::size_t>(43 + i)] = run(2, 125, i);
    // In ISO, key 55 sits in row 3's band (283 to 343), just left of the Enter key.
    r[55] = {898, 283, 960, 343};
    for (int i = 0; i < 3; ++i)
        r[static_cast<std::size_t>(56 + i)] = key(2, kNavColumn[i]);
    for (int i = 0; i < 3; ++i)
        r[static_cast<std::size_t>(59 + i)] = key(2, kPadColumn[i]);
    // Keypad plus spans two rows, from row 2's top (216) to row 3's bottom (343).
    r[62] = {kPadColumn[3], kRowTop[2], kPadColumn[3] + kKeyWidth, kRowBottom[3]};

    r[63] = at(3, 22, 132);
    for (int i = 0; i < 11; ++i)
        r[static_cast<std::size_t>(64 + i)] = run(3, 139, i);
    // The ISO Enter spans rows 2 and 3 as well, from 216 to 343.
    r[75] = {965, 216, 1009, 343};
    for (int i = 0; i < 3; ++i)
        r[static_cast<std::size_t>(76 + i)] = key(3, kPadColumn[i]);

    r[79] = {22, 349, 99, 409};
    r[80] = {109, 349, 171, 409};
    for (int i = 0; i < 10; ++i)
        r[static_cast<std::size_t>(81 + i)] = run(4, 178, i);
    r[91] = at(4, 868, 1011);
    r[92] = key(4, kNavColumn[1]);
    for (int i = 0; i < 3; ++i)
        r[static_cast<std::size_t>(93 + i)] = key(4, kPadColumn[i]);
    // Keypad Enter spans rows 4 and 5, from 349 to 475.
    r[96] = {kPadColumn[3], kRowTop[4], kPadColumn[3] + kKeyWidth, kRowBottom[5]};

    r[97] = at(5, 22, 86);
    r[98] = at(5, 93, 155);
    r[99] = at(5, 162, 230);
    r[100] = at(5, 237, 309);
    r[101] = {316, 416, 651, 475};
    r[102] = at(5, 658, 730);
    r[103] = at(5, 737, 799);
    r[104] = at(5, 806, 868);
    r[105] = at(5, 875, 1011);
    for (int i = 0; i < 3; ++i)
        r[static_cast<std::size_t>(106 + i)] = key(5, kNavColumn[i]);
    r[109] = {1281, 416, 1410, 475};
    r[110] = key(5, kPadColumn[2]);
    return r;
}

// Starts from the ISO table and overrides only keys 55, 75 and 79, then empties key 80. For
// Zephyk, key 55 moves up to row 2 at 949 to 1011, Enter shrinks to row 3 only, and left Shift
// widens to 169, covering the space key 80 had (109 to 171).
FullKeyRects ansiRects(FullPageModel model) {
    FullKeyRects r = isoRects();
    if (model == FullPageModel::Zephyk) {
        r[55] = {949, 216, 1011, 276};
        r[75] = {897, 283, 1011, 343};
        r[79] = {23, 350, 169, 409};
    } else {
        r[55] = {949, 216, 960, 276};
        r[75] = {898, 283, 1009, 343};
        r[79] = {22, 349, 99, 409};
    }
    r[80] = {};
    return r;
}

} // namespace

UINT FullPagePicturePng(KeyPictureLayout layout) {
    return layout == KeyPictureLayout::Iso ? PNG_FULL_PAGE_ISO : PNG_FULL_PAGE_ANSI;
}

const FullKeyRects& FullPageKeyRects(FullPageModel model, KeyPictureLayout layout) {
    // Function-local statics are built once, on the first call, so the returned references stay
    // valid for the rest of the program.
    static const FullKeyRects iso = isoRects();
    static const FullKeyRects zephykAnsi = ansiRects(FullPageModel::Zephyk);
    static const FullKeyRects marrowinAnsi = ansiRects(FullPageModel::Marrowin);
    // Any layout other than Iso gets one of the two ANSI tables.
    if (layout == KeyPictureLayout::Iso)
        return iso;
    return model == FullPageModel::Zephyk ? zephykAnsi : marrowinAnsi;
}

// Returns a PNG id. Keys without a case use the default face. Keys 62 and 96 (the two tall keypad
// keys) share a face, as do 100 and 102. On Zephyk ANSI, key 79 takes key 91's face and key 75
// takes its own, matching their widened rectangles.
UINT FullPageKeyFace(FullPageModel model, KeyPictureLayout layout, std::size_t keyIndex) {
    const bool zephykAnsi = model == FullPageModel::Zephyk && layout == KeyPictureLayout::Ansi;
    switch (keyIndex) {
    case 0:
        return 292;
    case 34:
        return 288;
    case 42:
        return 299;
    case 62:
    case 96:
        return 296;
    case 63:
        return 290;
    case 75:
        return zephykAnsi ? 372 : 291;
    case 79:
        return zephykAnsi ? 297 : 300;
    case 91:
        return 297;
    case 100:
    case 102:
        return 287;
    case 101:
        return 298;
    case 105:
        return 293;
    case 109:
        return 294;
    default:
        return 289;
    }
}

// Indexes past the table answer false, like the Fn tile.
bool FullPageKeyShown(KeyPictureLayout layout, std::size_t keyIndex) {
    if (keyIndex == static_cast<std::size_t>(FN_KEY_INDEX))
        return false;
    if (keyIndex == static_cast<std::size_t>(K45_KEY_INDEX))
        return layout == KeyPictureLayout::Iso;
    return keyIndex < FULL_KEY_COUNT;
}

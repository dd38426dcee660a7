#pragma once

#include "platform/win_types.h"

#include <functional>
#include <vector>

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class CGdipButton;
class QPainter;
class QTreeWidget;
class QWidget;

namespace platform {
class CommandDialog;
}

// What the macro windows share: their skinned buttons, their backgrounds and row pictures,
// their painted texts and how they read numbers and the pointer.

// A number as the dialogs read an edit: optional blanks and sign, then digits up to the
// first other character; 0 when there are none. Saturates instead of overflowing.
long long ReadEditNumber(const QString& text);

// An integer of 10 .. 4294967 ms, the delay fields' range.
inline constexpr long long MACRO_ITEM_DELAY_MIN = 10;
inline constexpr long long MACRO_ITEM_DELAY_MAX = 4294967;
int ClampItemDelay(long long ms);
// The framework's range prompt of a delay field.
QString ItemDelayRangeText();

// A skinned button of a macro window with its face and, when checkedFace is not 0, the
// face of its selected state; clicking it sends id to the dialog.
CGdipButton* MakeMacroButton(platform::CommandDialog* dialog, UINT id, UINT face, UINT checkedFace,
                             const QRect& place, const QString& name);
// The editor's and the recorder's three repeat radios (infinite 1536, while pressed 1537,
// count 1538) at their common places, with the radio faces; appended to buttons.
void MakeRepeatRadios(platform::CommandDialog* dialog, std::vector<CGdipButton*>& buttons);
// The button of that control id among a window's buttons, or null.
CGdipButton* FindMacroButton(const std::vector<CGdipButton*>& buttons, UINT id);
// White caption centred on one line.
void SetMacroButtonCaption(CGdipButton& button, const QString& caption);

// The background PNG; a plain panel of fallbackSize when the image is missing.
QImage LoadMacroBackground(UINT pngId, QSize fallbackSize);

// The row pictures come as bitmaps in which white stands for "no colour".
QImage WhiteAsTransparent(const QImage& bitmap);

// The row pictures of the editor's and the viewer's lists, by event kind: 0 start, 1 key,
// 2 mouse, 3 pause; each from the large strip (815) and the small one (816). A strip that is
// missing is logged and gives empty pictures.
inline constexpr int MACRO_ROW_IMAGE_COUNT = 4;
std::vector<QIcon> MacroRowImages();
// The picture of one kind, or an empty one for a kind without a picture.
QIcon MacroRowImage(const std::vector<QIcon>& images, int kind);
// A list of macro items as the editor and the viewer show them: one column headed "Macro
// Item", 400 pixels wide, with the small row pictures.
void SetUpMacroItemList(QTreeWidget& list);

// The painted texts' font: bold, height pixels, "Arial" or the Korean face.
QFont MacroPanelFont(int height);
// The font of the plain item dialogs (Add Keyboard, Add Mouse, Add Delay), as their templates
// give it (8 points, 11 pixels): their places are laid out for it, not for the desktop's.
QFont MacroItemDialogFont();
// A window's panel as draw paints it, on black, for a look at the window.
QImage PaintedMacroPanel(QSize size, const std::function<void(QPainter&)>& draw);
// Draws a label as the macro windows do: single line, vertically centred.
void DrawMacroLabel(QPainter& painter, const QString& text, const QRect& rect, bool alignRight = false);

// Where the pointer is: its screen position and the left edge of the virtual screen.
struct MacroPointer {
    std::function<QPoint()> cursorPos;
    std::function<int()> virtualScreenLeft;
};
// The desktop's pointer, or the one a test installs (an empty one restores the desktop's).
void SetMacroPointer(MacroPointer pointer);
// The pointer's screen position.
QPoint MacroCursorPosition();
// The pointer as the macro routing measures it: x from the left edge of the virtual
// screen, y the screen's own.
QPoint MacroPointerPosition();
// The virtual screen's size (every monitor together) and the primary screen's.
QSize VirtualScreenSize();
QSize PrimaryScreenSize();

// A rectangle (left, top, right, bottom) as the windows give them.
constexpr QRect LtrbRect(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

/*
 * Gathers the look and input helpers the macro windows share: skinned buttons built and bound to a
 * command dialog, backgrounds with a grey fallback, row icons cut from picture strips, list and
 * font setup, and panel painting. It also reads edit text as a saturating number and clamps delays
 * to the item range. Every pointer read goes through one replaceable MacroPointer kept in a
 * function-local static. A test can install its own functions there, and an empty one brings back
 * the desktop's.
 */
#include "macros/ui/macro_edit_look.h"

#include "controls/draw_text.h"
#include "controls/gdiplus_bitmap.h"
#include "controls/ui/gdip_button.h"
#include "platform/language.h"
#include "platform/resource_images.h"
#include "platform/string_table.h"
#include "platform/ui/command_dialog.h"

#include <algorithm>
#include <limits>

#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTreeWidget>
#include <QtDebug>

namespace {

const QString kPngType = QStringLiteral("PNG");
constexpr UINT kRowImagesLarge = 815;
constexpr UINT kRowImagesSmall = 816;
constexpr UINT IDS_MACRO_ITEM_COLUMN = 146;
constexpr int kItemColumnWidth = 400;
constexpr QSize kRowImageSize(16, 16);
constexpr UINT kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr COLORREF kCaptionColour = RGB(255, 255, 255);

// Builds the pointer from the live cursor and the primary screen's virtual geometry. With no
// primary screen, the left edge reads as 0.
MacroPointer desktopPointer() {
    MacroPointer pointer;
    pointer.cursorPos = [] { return QCursor::pos(); };
    pointer.virtualScreenLeft = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? screen->virtualGeometry().left() : 0;
    };
    return pointer;
}

MacroPointer& currentPointer() {
    // Created on first use and shared by SetMacroPointer and both position readers, so an
    // installed pointer affects every later read.
    static MacroPointer pointer = desktopPointer();
    return pointer;
}

} // namespace

// Skips leading blanks, takes at most one sign, then reads digits until any other character. Each
// step caps the value at 16 times 2^31, so a long digit run stays in range instead of overflowing.
// For example, "  -42ab" gives -42, "" or "x" gives 0, and "99999999999999" gives 34359738368.
long long ReadEditNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    constexpr long long kLimit = std::numeric_limits<std::int32_t>::max() + 1LL;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = std::min(kLimit * 16, value * 10 + (c.unicode() - '0'));
    }
    return negative ? -value : value;
}

// Clamps while still a long long and only then narrows, so 5 gives 10 and 5000000 gives 4294967.
int ClampItemDelay(long long ms) {
    return static_cast<int>(std::clamp(ms, MACRO_ITEM_DELAY_MIN, MACRO_ITEM_DELAY_MAX));
}

QString ItemDelayRangeText() {
    return QStringLiteral("Enter an integer between %1 and %2.")
        .arg(MACRO_ITEM_DELAY_MIN)
        .arg(MACRO_ITEM_DELAY_MAX);
}

// Starts from the button's own look and changes only the faces, so a checkedFace of 0 leaves the
// checked-image settings as they were. BindButton ties id to the dialog, so a click reaches the
// handler registered for that id.
CGdipButton* MakeMacroButton(platform::CommandDialog* dialog, UINT id, UINT face, UINT checkedFace,
                             const QRect& place, const QString& name) {
    auto* button = new CGdipButton(dialog);
    button->SetDlgCtrlID(id);
    button->setObjectName(name);
    ButtonLook look = button->Look();
    look.imageId = face;
    if (checkedFace != 0) {
        look.checkedImageId = checkedFace;
        look.hasCheckedImage = true;
    }
    button->SetLook(look);
    button->setGeometry(place);
    dialog->BindButton(button, id);
    return button;
}

// Each radio is a 16 by 16 button, and all three use the same face pair. They are appended in
// table order after whatever buttons already holds.
void MakeRepeatRadios(platform::CommandDialog* dialog, std::vector<CGdipButton*>& buttons) {
    constexpr UINT kRadioFace = 261;
    constexpr UINT kRadioChosenFace = 262;
    const struct {
        UINT id;
        QPoint at;
        const char* name;
    } radios[] = {{1536, {24, 190}, "repeatInfinite"},
                  {1537, {24, 230}, "repeatWhilePressed"},
                  {1538, {24, 270}, "repeatCount"}};
    for (const auto& radio : radios)
        buttons.push_back(MakeMacroButton(dialog, radio.id, kRadioFace, kRadioChosenFace,
                                          QRect(radio.at, QSize(16, 16)), QLatin1String(radio.name)));
}

// Linear search by control id. The first match wins, and null means no button in the list has that
// id.
CGdipButton* FindMacroButton(const std::vector<CGdipButton*>& buttons, UINT id) {
    for (CGdipButton* button : buttons)
        if (button->GetDlgCtrlID() == id)
            return button;
    return nullptr;
}

// Sets both the widget text and the painted caption, so the two agree.
void SetMacroButtonCaption(CGdipButton& button, const QString& caption) {
    button.setText(caption);
    button.SetCaption(caption, kCaptionFormat, kCaptionColour);
}

// A resource that fails to load, or decodes to a null image, gives a flat grey panel of
// fallbackSize instead. Callers therefore always get an image of some size.
QImage LoadMacroBackground(UINT pngId, QSize fallbackSize) {
    CGdiPlusBitmapResource picture;
    if (picture.Load(pngId, kPngType) && !picture.Bitmap()->isNull())
        return picture.Bitmap()->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage plain(fallbackSize, QImage::Format_ARGB32_Premultiplied);
    plain.fill(QColor(200, 200, 200));
    return plain;
}

// Compares only the colour bits, so a pure white pixel of any alpha becomes fully transparent (all
// zero), while near-white pixels are kept.
QImage WhiteAsTransparent(const QImage& bitmap) {
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                line[x] = 0;
    }
    return image;
}

// Each strip is a row of squares whose side is the strip's height: a strip 16 high and 64 wide
// gives squares at x 0, 16, 32 and 48. Both strips add a pixmap to the same icons, so each icon
// can hold two sizes. A strip that is missing or narrower than four squares is skipped, leaving
// the icons with only the other strip's pixmaps.
std::vector<QIcon> MacroRowImages() {
    std::vector<QIcon> images(MACRO_ROW_IMAGE_COUNT);
    for (const UINT strip : {kRowImagesLarge, kRowImagesSmall}) {
        const QImage pictures = platform::loadPngResource(strip);
        const int side = pictures.height();
        if (pictures.isNull() || side <= 0 || pictures.width() < side * MACRO_ROW_IMAGE_COUNT) {
            qWarning("macro row pictures: image %u is missing or too small", strip);
            continue;
        }
        for (int kind = 0; kind < MACRO_ROW_IMAGE_COUNT; ++kind) {
            const QImage square = WhiteAsTransparent(pictures.copy(kind * side, 0, side, side));
            images[static_cast<std::size_t>(kind)].addPixmap(QPixmap::fromImage(square));
        }
    }
    return images;
}

// An out-of-range kind, negative or past the vector's end, gives a null icon instead of indexing.
QIcon MacroRowImage(const std::vector<QIcon>& images, int kind) {
    if (kind < 0 || kind >= static_cast<int>(images.size()))
        return {};
    return images[static_cast<std::size_t>(kind)];
}

// Turns off root decoration and last-section stretching, so the single column keeps its fixed
// width.
void SetUpMacroItemList(QTreeWidget& list) {
    list.setRootIsDecorated(false);
    list.setColumnCount(1);
    list.setIconSize(kRowImageSize);
    list.setHeaderLabels({platform::loadUiString(IDS_MACRO_ITEM_COLUMN)});
    list.header()->setStretchLastSection(false);
    list.header()->resizeSection(0, kItemColumnWidth);
}

// Weight 700. The face is chosen by whether the UI language's primary id is Korean.
QFont MacroPanelFont(int height) {
    const bool korean = PRIMARYLANGID(GetUiLangId()) == platform::LANG_KOREAN;
    return makeFont(height, 700, korean ? QStringLiteral("Visitor TT2 BRK") : QStringLiteral("Arial"));
}

QFont MacroItemDialogFont() {
    return makeFont(-11, 400, uiFontFace());
}

// Fills with black first, so anything draw leaves unpainted stays black.
QImage PaintedMacroPanel(QSize size, const std::function<void(QPainter&)>& draw) {
    QImage panel(size, QImage::Format_ARGB32_Premultiplied);
    panel.fill(Qt::black);
    QPainter painter(&panel);
    draw(painter);
    return panel;
}

void DrawMacroLabel(QPainter& painter, const QString& text, const QRect& rect, bool alignRight) {
    DrawTextFormat(painter, text, rect, (alignRight ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE);
}

// Installs pointer only when both functions are set. If either is empty, the desktop pointer comes
// back.
void SetMacroPointer(MacroPointer pointer) {
    currentPointer() = pointer.cursorPos && pointer.virtualScreenLeft ? std::move(pointer) : desktopPointer();
}

QPoint MacroCursorPosition() {
    return currentPointer().cursorPos();
}

// Shifts x by the virtual screen's left edge and leaves y as it is: cursor (100, 50) with the left
// edge at -1920 gives (2020, 50).
QPoint MacroPointerPosition() {
    const MacroPointer& pointer = currentPointer();
    const QPoint screen = pointer.cursorPos();
    return {screen.x() - pointer.virtualScreenLeft(), screen.y()};
}

// Without a primary screen, both sizes fall back to 1920 by 1080.
QSize VirtualScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->virtualGeometry().size() : QSize(1920, 1080);
}

QSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().size() : QSize(1920, 1080);
}

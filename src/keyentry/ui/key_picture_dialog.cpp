/*
 * Builds and paints the borderless keyboard-picture dialog that the key pickers derive from. The
 * constructor makes one CGdipButton per key, capped at the size of RemapTargetKeys, plus OK and
 * Cancel. A derived dialog's OnInitDialog calls BuildKeyPicture, which picks the layout for a
 * language, loads its PNG, places and skins each key, sizes the window, centres it and sets the
 * captions. Every paint draws the picture. Only the first paint also hands each button the painted
 * picture as its background.
 */
#include "keyentry/ui/key_picture_dialog.h"

#include "controls/draw_text.h"
#include "controls/gdiplus_bitmap.h"
#include "controls/mem_cdc.h"
#include "controls/ui/gdip_button.h"
#include "keyentry/remap_target.h"
#include "keytables/ui/key_button_array.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

const QString kPngType = QStringLiteral("PNG");
constexpr UINT kKeyTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr COLORREF kKeyTextColour = RGB(255, 255, 255);
static_assert(kKeyTextFormat == 37);

// The OK and close buttons are no keys: their faces go straight onto the button.
void setFace(CGdipButton& button, UINT face) {
    // The look is copied, only its image id is changed, and it is written back, so the button's
    // other look fields stay as they were.
    ButtonLook look = button.Look();
    look.imageId = face;
    button.SetLook(look);
}

KeyRect windowRectOf(const QWidget* window) {
    // Converts the frame to left, top, right, bottom; for example, x 100 and width 300 give left
    // 100 and right 400.
    const QRect frame = window->frameGeometry();
    return {frame.x(), frame.y(), frame.x() + frame.width(), frame.y() + frame.height()};
}

} // namespace

CKeyPictureDialog::CKeyPictureDialog(std::size_t keyCount, bool keysToggle, QWidget* parent)
    : CommandDialog(parent), m_keysToggle(keysToggle) {
    setWindowTitle(QStringLiteral("Keyboard"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetDragMoves(true);

    // Capped because each key's id comes from RemapTargetKeys[i]; KeyCount() then reports the
    // capped number, not the one asked for.
    keyCount = std::min(keyCount, RemapTargetKeys.size());
    m_keyControls.reserve(keyCount);
    for (std::size_t i = 0; i < keyCount; ++i) {
        const UINT id = RemapTargetKeys[i].controlId;
        auto* key = new CGdipButton(this);
        key->SetDlgCtrlID(id);
        key->setObjectName(QStringLiteral("key%1").arg(id));
        key->SetCheckBoxStyle(keysToggle);
        BindButton(key, id);
        m_keyControls.push_back(key);
    }
    m_btnOk = new CGdipButton(this);
    m_btnOk->SetDlgCtrlID(IDOK);
    m_btnOk->setObjectName(QStringLiteral("ok"));
    BindButton(m_btnOk, IDOK);
    m_btnCancel = new CGdipButton(this);
    m_btnCancel->SetDlgCtrlID(IDCANCEL);
    m_btnCancel->setObjectName(QStringLiteral("cancel"));
    BindButton(m_btnCancel, IDCANCEL);
}

CKeyPictureDialog::~CKeyPictureDialog() = default;

CGdipButton* CKeyPictureDialog::KeyControl(std::size_t index) const {
    return index < m_keyControls.size() ? m_keyControls[index] : nullptr;
}

void CKeyPictureDialog::BuildKeyPicture(KeyButtonArray& keys, std::span<QString> labels,
                                        std::span<const KeyLabel> captions, LANGID layoutLanguage) {
    // The layout chooses the rectangles, the picture and the faces below, and it is kept for
    // Layout().
    m_layout = KeyPictureLayoutFor(layoutLanguage);
    const auto& rects = KeyboardKeyRects(m_layout);
    LoadPicture(KeyPicturePng(m_layout));

    // The shortest of the four sizes decides how many keys are set up; any key past it is left as
    // the constructor made it.
    const std::size_t count = std::min({KeyCount(), keys.size(), labels.size(), captions.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const KeyFace face = KeyFaceOf(i, m_layout);
        keys.Change(i, [&](KeyButtonState& state) {
            state.imageId = face.face;
            state.checkedImageId = face.checkedFace;
            state.hasCheckedImage = true;
            state.checkBox = m_keysToggle;
        });
        CGdipButton* key = m_keyControls[i];
        key->setGeometry(rects[i].ToQRect());
        const bool shown = KeyShownIn(i, m_layout);
        // Keys that the layout does not show are hidden, and only shown keys are enabled here.
        key->setVisible(shown);
        if (shown)
            key->setEnabled(true);
    }

    // This must come after LoadPicture, because the window's size is the picture's size.
    PlaceOverParent();

    // The captions are copied into the working labels before SetLowerText reads them; for example,
    // key 5 gets captions[5].Text().
    for (std::size_t i = 0; i < count; ++i)
        labels[i] = captions[i].Text();

    setFace(*m_btnOk, PNG_KEY_PICTURE_OK);
    m_btnOk->setGeometry(KEY_PICTURE_OK_RECT.ToQRect());
    m_btnOk->SetCaption(QStringLiteral("OK"), kKeyTextFormat, kKeyTextColour);
    setFace(*m_btnCancel, PNG_KEY_PICTURE_CLOSE);
    m_btnCancel->setGeometry(KEY_PICTURE_CANCEL_RECT.ToQRect());

    const QFont font = makeFont(12, 700, QStringLiteral("Arial"));
    for (std::size_t i = 0; i < count; ++i)
        keys.SetLowerText(i, labels[i], font, kKeyTextFormat, kKeyTextColour);
}

void CKeyPictureDialog::LoadPicture(UINT pngId) {
    CGdiPlusBitmapResource picture;
    // A black picture of the default size comes first, so a failed load still leaves
    // PlaceOverParent a picture to size the window by.
    m_hPicture = QImage(KEY_PICTURE_WIDTH, KEY_PICTURE_HEIGHT, QImage::Format_ARGB32_Premultiplied);
    m_hPicture.fill(Qt::black);
    // Without its picture the dialog still works: black, with its keys.
    if (!picture.Load(pngId, kPngType))
        return;
    // On success the picture takes the PNG's own size and is drawn over opaque black, so
    // transparent spots paint as black.
    m_hPicture = QImage(picture.Bitmap()->size(), QImage::Format_ARGB32_Premultiplied);
    m_hPicture.fill(Qt::black);
    QPainter painter(&m_hPicture);
    painter.drawImage(QPoint(0, 0), *picture.Bitmap());
}

void CKeyPictureDialog::PlaceOverParent() {
    const QSize size = m_hPicture.size();
    KeyRect parentRect;
    if (const QWidget* parent = parentWidget()) {
        parentRect = windowRectOf(parent->window());
    } else {
        // Without a parent the dialog stands in the middle of the work area.
        const QScreen* screen = QGuiApplication::primaryScreen();
        // With no primary screen, a 1024 by 768 area at the origin is assumed.
        const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        parentRect = {area.x(), area.y(), area.x() + area.width(), area.y() + area.height()};
    }
    const QPoint place = CentredOverParent(parentRect, size.width(), size.height());
    // The fixed size equals the picture's size, so the window cannot be resized away from it.
    setFixedSize(size);
    move(place);
}

bool CKeyPictureDialog::OnEraseBkgnd(QPainter* dc) {
    // Later paints leave the buttons' backgrounds alone; OnPaint still redraws the picture each
    // time.
    if (!m_bFirstErase)
        return true;
    CMemCDC memory(dc, rect());
    // The flag is cleared before the capture, so the backgrounds are taken once per dialog.
    m_bFirstErase = false;
    memory.drawImage(QPoint(0, 0), m_hPicture);
    CaptureButtonBackgrounds(memory);
    return true;
}

void CKeyPictureDialog::OnPaint(QPainter* dc) {
    // Draws the part of the picture that lies under the client rectangle.
    dc->drawImage(QPoint(0, 0), m_hPicture, rect());
}

void CKeyPictureDialog::CaptureButtonBackgrounds(CMemCDC& memory) {
    for (CGdipButton* key : m_keyControls)
        key->SetBackground(memory);
    m_btnOk->SetBackground(memory);
    m_btnCancel->SetBackground(memory);
}

void CKeyPictureDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The erase step runs first on every paint, so the first capture sees the picture and not a
    // blank surface.
    OnEraseBkgnd(&painter);
    OnPaint(&painter);
}

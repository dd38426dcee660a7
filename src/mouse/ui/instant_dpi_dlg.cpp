/*
 * A frameless tool popup in which a DPI is picked with the trackbar, the step buttons or typed
 * text. Every path feeds the single value m_value, which ShowValue then mirrors into both the edit
 * and the trackbar. ShowFor records the owner page and opens the popup at the stored value. OK
 * re-reads the edit, hands the result to the owner if it implements IInstantDpiOwner, and hides
 * the popup. The popup is built hidden, reused between showings, and dragged by pressing and
 * moving on its own surface.
 */
#include "mouse/ui/instant_dpi_dlg.h"

#include "controls/draw_text.h"
#include "controls/ui/digits_only.h"
#include "controls/ui/gdip_button.h"
#include "controls/ui/my_slider_control.h"
#include "controls/ui/read_only_edit.h"
#include "mouse/button_functions.h"
#include "mouse/ui/skinned_button.h"
#include "platform/command_ids.h"
#include "platform/resource_images.h"
#include "platform/ui/command_dialog.h"

#include <QBitmap>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr UINT kShapePicture = 554;
constexpr UINT kPanelPicture = 533;
constexpr UINT kChannelPicture = 535;

// The faces carry their words.
CGdipButton* makeButton(QWidget* parent, UINT id, UINT face, QRect where, const char* name) {
    // Parented to the popup, so Qt deletes the button along with it.
    auto* button = new CGdipButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->SetDlgCtrlID(id);
    ButtonLook look;
    look.imageId = face;
    button->SetLook(look);
    button->setGeometry(where);
    return button;
}

} // namespace

CInstantDPI::CInstantDPI(QWidget* page)
    : QWidget(page, Qt::Tool | Qt::FramelessWindowHint), m_value(INSTANT_DPI_DEFAULT) {
    setObjectName(QStringLiteral("CInstantDPI"));
    // Placed once, in the middle of the work area; where the user drags it, it stays.
    setGeometry(platform::CommandDialog::CentredOnWorkArea(QSize(kWidth, kHeight)));
    setFixedSize(kWidth, kHeight);
    // The popup takes the shape of the opaque area of its shape picture.
    m_panel.SetId(kPanelPicture);
    // Without the shape picture no mask is set and the popup stays rectangular.
    if (const QImage shape = platform::loadPngResource(kShapePicture); !shape.isNull())
        setMask(QBitmap::fromImage(shape.createAlphaMask()));
    m_trackbar = new CMySliderControl(this);
    m_trackbar->setObjectName(QStringLiteral("trackbar"));
    m_trackbar->SetChannelImage(kChannelPicture);
    m_trackbar->SetRange(static_cast<int>(INSTANT_DPI_MIN), static_cast<int>(INSTANT_DPI_MAX));
    m_trackbar->setGeometry(26, 92, 245, 20);
    // Only the user moves the trackbar with a notice; it picks whole hundreds and stays
    // where it was put.
    connect(m_trackbar, &CMySliderControl::hScroll, this, [this](UINT, int position) {
        // Position 1234 gives 1200, and position 50 gives 0 and so INSTANT_DPI_MIN; only the edit
        // is rewritten, so the knob is not snapped to the hundred.
        m_value = std::max<UINT>(INSTANT_DPI_MIN, static_cast<UINT>(std::max(position, 0)) / 100 * 100);
        m_edit->setText(QString::number(m_value));
    });
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("value"));
    m_edit->setAlignment(Qt::AlignCenter);
    // The length cap and setDigitsOnly limit what can be typed; the range is applied only when
    // ReadEditValue runs.
    m_edit->setMaxLength(6);
    setDigitsOnly(m_edit);
    m_edit->setGeometry(123, 70, 50, 18);
    // The face of the program's read-only edits, so the value reads like the pages' values.
    m_edit->setFont(CReadOnlyEdit::EditFont());
    m_edit->setStyleSheet(
        QStringLiteral("background: rgb(14, 29, 50); color: white; border: none; padding: 0px;"));
    auto* decrease = makeButton(this, IDC_DECREASE, 442, {110, 72, 11, 13}, "decrease");
    auto* increase = makeButton(this, IDC_INCREASE, 441, {175, 72, 11, 13}, "increase");
    // The step buttons repeat while held, and each repeat moves the value by one unit.
    for (CGdipButton* step : {decrease, increase}) {
        ButtonLook look = step->Look();
        look.autoRepeat = true;
        step->SetLook(look);
    }
    connect(decrease, &CGdipButton::clicked, this, &CInstantDPI::OnBnClickedDecrease);
    connect(increase, &CGdipButton::clicked, this, &CInstantDPI::OnBnClickedIncrease);
    connect(makeButton(this, IDOK, 529, {26, 143, 85, 23}, "ok"), &CGdipButton::clicked, this,
            &CInstantDPI::OnBnClickedOk);
    connect(makeButton(this, IDC_AGAIN, 600, {115, 143, 67, 23}, "again"), &CGdipButton::clicked, this,
            &CInstantDPI::OnBnClickedAgain);
    connect(makeButton(this, IDCANCEL, 528, {188, 143, 67, 23}, "cancel"), &CGdipButton::clicked, this,
            &CInstantDPI::OnBnClickedCancel);
    setSkinnedBackgrounds(*this, kPanelPicture);
    // The edit and trackbar are filled before the first showing; the popup stays hidden until
    // ShowFor.
    ShowValue();
    hide();
}

void CInstantDPI::ShowFor(QWidget* ownerPage, UINT stored) {
    // Each call replaces the owner, and the edit takes focus so a value can be typed at once.
    OwnerPage = ownerPage;
    SetValue(stored);
    show();
    raise();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void CInstantDPI::SetValue(UINT value) {
    m_value = instantDpiShownValue(value);
    ShowValue();
}

UINT CInstantDPI::ReadEditValue() {
    // The normalised value is written back, so the edit shows what was taken rather than what was
    // typed.
    m_value = instantDpiFromText(m_edit->text());
    ShowValue();
    return m_value;
}

void CInstantDPI::OnBnClickedOk() {
    const UINT value = ReadEditValue();
    // OwnerPage is a QPointer, so a deleted owner gives null and OK only hides; a page that does
    // not implement IInstantDpiOwner is skipped the same way.
    if (auto* owner = dynamic_cast<IInstantDpiOwner*>(OwnerPage.data()))
        owner->AssignInstantDpi(value);
    hide();
}

void CInstantDPI::OnBnClickedCancel() {
    hide();
}

void CInstantDPI::OnBnClickedAgain() {
    // Restores the default without closing the popup or telling the owner.
    m_value = INSTANT_DPI_DEFAULT;
    ShowValue();
}

void CInstantDPI::OnBnClickedDecrease() {
    // One unit per click, not a hundred; the trackbar follows through ShowValue.
    if (m_value > INSTANT_DPI_MIN)
        --m_value;
    ShowValue();
}

void CInstantDPI::OnBnClickedIncrease() {
    if (m_value < INSTANT_DPI_MAX)
        ++m_value;
    ShowValue();
}

void CInstantDPI::ShowValue() {
    m_edit->setText(QString::number(m_value));
    m_trackbar->SetPos(static_cast<int>(m_value));
}

void CInstantDPI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& panel = m_panel.Image();
    // A missing panel picture falls back to a flat dark fill.
    if (panel.isNull())
        painter.fillRect(rect(), QColor(20, 24, 32));
    else
        painter.drawImage(rect(), panel);
    painter.setFont(makeFont(20, 700, uiFontFace()));
    painter.setPen(Qt::white);
    // The title stands twice across the panel's head.
    for (const QPoint at : {QPoint(20, 14), QPoint(151, 14)})
        DrawTextAt(painter, at, QStringLiteral("INSTANT DPI"));
}

void CInstantDPI::keyPressEvent(QKeyEvent* event) {
    // Enter brings the typed value into the range and keeps the popup open; Esc cancels.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ReadEditValue();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        OnBnClickedCancel();
        return;
    }
    // Other keys go to QWidget's default handling.
    QWidget::keyPressEvent(event);
}

void CInstantDPI::mousePressEvent(QMouseEvent* event) {
    // The offset from the popup's top-left to the press point, so a drag keeps the spot the cursor
    // grabbed.
    m_dragStart = event->globalPosition().toPoint() - pos();
}

void CInstantDPI::mouseMoveEvent(QMouseEvent* event) {
    // Only left-button drags move the popup; the offset comes from the most recent press.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragStart);
}

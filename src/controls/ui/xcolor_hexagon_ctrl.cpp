/*
 * Wraps the window-free honeycomb in a widget. The cell images are laid out at the widget's size
 * the first time anything asks for them, and the first paint turns them into a cached ARGB image.
 * A hide drops both caches. Mouse, keyboard and focus events turn pixels or keys into cells and
 * all go through SetSelection. SetSelection repaints and reports only when asked to and when the
 * colour differs from m_crCurrent. m_pSelected points into the static Cells() table, so it stays
 * valid across rebuilds.
 */
#include "controls/ui/xcolor_hexagon_ctrl.h"

#include "controls/draw_text.h"
#include "platform/virtual_keys.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

CXColorHexagonCtrl::CXColorHexagonCtrl() {
    // The widget does not claim to cover every pixel: with no background colour the gaps stay
    // transparent and whatever lies behind must show.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
}

CXColorHexagonCtrl::~CXColorHexagonCtrl() = default;

bool CXColorHexagonCtrl::Create(DWORD style, const QRect& rect, QWidget* parent, UINT id, COLORREF initial,
                                int toolTipFormat) {
    if (parent == nullptr)
        return false;
    setParent(parent);
    setGeometry(rect);
    m_nCtrlId = id;
    m_crInitial = initial;
    // Drops the caches so the images are laid out again at the geometry just set.
    m_images.reset();
    m_cellImage = QImage();
    // An initial colour that no cell has leaves nothing selected, yet it still becomes the current
    // colour, so a later selection of it reports nothing.
    m_pSelected = initial != kNoColour ? hexagon::HexagonImages::FindCellByColor(initial) : nullptr;
    m_crCurrent = initial;
    m_nToolTipFormat = toolTipFormat;
    setFocusPolicy((style & WS_TABSTOP) != 0 ? Qt::TabFocus : Qt::NoFocus);
    setMouseTracking(true);
    setVisible((style & WS_VISIBLE) != 0);
    return true;
}

// Built lazily (m_images is mutable, so a const call can build it) at the current width() and
// height(). Cell pixels past the edges are clipped, and a clipped pixel cannot be hit.
const hexagon::HexagonImages& CXColorHexagonCtrl::Images() const {
    if (!m_images)
        m_images.emplace(width(), height());
    return *m_images;
}

// Pixels not covered by any cell stay transparent, so paintEvent's background fill, or the parent,
// shows through the gaps.
void CXColorHexagonCtrl::BuildCellImage() {
    const hexagon::HexagonImages& images = Images();
    m_cellImage = QImage(images.Width(), images.Height(), QImage::Format_ARGB32);
    m_cellImage.fill(Qt::transparent);
    for (int y = 0; y < images.Height(); ++y) {
        for (int x = 0; x < images.Width(); ++x) {
            if (const auto colour = images.ColourAt(x, y))
                m_cellImage.setPixel(x, y, colorFromRef(*colour).rgba());
        }
    }
}

CXColorHexagonCtrl& CXColorHexagonCtrl::SetColor(COLORREF colour) {
    m_crCurrent = colour;
    SetSelection(hexagon::HexagonImages::FindCellByColor(colour), false);
    return *this;
}

void CXColorHexagonCtrl::SetBackgroundColor(COLORREF colour) {
    m_crBackground = colour;
    update();
}

// Always repaints, because the outline moves. With notify set, a null cell clears the selection
// but keeps m_crCurrent. Moving between cells 63 and 127, which share kWhite, emits nothing.
// m_crCurrent is updated before the emit, so a slot that calls GetColor sees the new colour.
void CXColorHexagonCtrl::SetSelection(const hexagon::HexagonCell* cell, bool notify) {
    m_pSelected = cell;
    update();
    if (notify && cell != nullptr && cell->colour != m_crCurrent) {
        m_crCurrent = cell->colour;
        emit WM_XCOLORPICKER_SELCHANGE(cell->colour, m_nCtrlId);
    }
}

void CXColorHexagonCtrl::hideEvent(QHideEvent* event) {
    // The cells are laid out again, from tables, when next needed.
    m_images.reset();
    m_cellImage = QImage();
    QWidget::hideEvent(event);
}

void CXColorHexagonCtrl::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (m_crBackground != kNoColour)
        painter.fillRect(rect(), colorFromRef(m_crBackground));
    // The image is null after Create or a hide, so it is rebuilt here.
    if (m_cellImage.isNull())
        BuildCellImage();
    painter.drawImage(0, 0, m_cellImage);
    if (m_pSelected == nullptr)
        return;
    // The frame pen depends on focus, which is why the focus handlers repaint through
    // SetSelection.
    const QColor frame = palette().color(hasFocus() ? QPalette::WindowText : QPalette::Dark);
    const QColor window = palette().color(QPalette::Base);
    const QColor shadow = palette().color(QPalette::Dark);
    for (const hexagon::OutlinePixel& pixel : hexagon::SelectionOutline(*m_pSelected)) {
        switch (pixel.pen) {
        case hexagon::OutlinePen::Frame:
            painter.setPen(frame);
            break;
        case hexagon::OutlinePen::Window:
            painter.setPen(window);
            break;
        case hexagon::OutlinePen::Shadow:
            painter.setPen(shadow);
            break;
        }
        painter.drawPoint(pixel.x, pixel.y);
    }
}

void CXColorHexagonCtrl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Gives the keyboard a starting cell. notify is false, so gaining focus reports nothing and
    // m_crCurrent keeps its value.
    if (m_pSelected == nullptr)
        m_pSelected = &hexagon::Cells()[0];
    SetSelection(m_pSelected, false);
}

void CXColorHexagonCtrl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    SetSelection(m_pSelected, false);
}

// Translates Qt keys into the virtual-key codes that CellForKey switches on; any other key goes to
// QWidget.
void CXColorHexagonCtrl::keyPressEvent(QKeyEvent* event) {
    std::uint8_t virtualKey = 0;
    switch (event->key()) {
    case Qt::Key_Right:
        virtualKey = VK_RIGHT;
        break;
    case Qt::Key_Left:
        virtualKey = VK_LEFT;
        break;
    case Qt::Key_Up:
        virtualKey = VK_UP;
        break;
    case Qt::Key_Down:
        virtualKey = VK_DOWN;
        break;
    case Qt::Key_Home:
        virtualKey = VK_HOME;
        break;
    case Qt::Key_End:
        virtualKey = VK_END;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // A nullptr result, such as Right on cell 143 or Left on cell 0, leaves the selection as it
    // is.
    if (const hexagon::HexagonCell* cell = Images().CellForKey(virtualKey, m_pSelected))
        SetSelection(cell, true);
}

void CXColorHexagonCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    // A gap clears the selection and reports nothing.
    SetSelection(Images().CellAtPoint(point.x(), point.y()), true);
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    QToolTip::hideText();
}

void CXColorHexagonCtrl::mouseMoveEvent(QMouseEvent* event) {
    // Unlike a press, a drag over a gap or outside the cells keeps the last selected cell.
    if ((event->buttons() & Qt::LeftButton) == 0)
        return;
    const QPoint point = event->position().toPoint();
    const hexagon::HexagonCell* cell = Images().CellAtPoint(point.x(), point.y());
    if (cell != nullptr && cell != m_pSelected) {
        SetSelection(cell, true);
        QToolTip::hideText();
    }
}

void CXColorHexagonCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click of the pair has selected the cell; the second only confirms it.
    if (event->button() != Qt::LeftButton || m_pSelected == nullptr)
        return;
    const COLORREF colour = m_pSelected->colour;
    emit WM_XCOLORPICKER_SELENDOK(colour, m_nCtrlId);
    m_crCurrent = colour;
}

bool CXColorHexagonCtrl::event(QEvent* event) {
    // The text comes from the pixel colour under the cursor. A gap, or format 0 (empty text),
    // hides the tooltip. Returning true keeps QWidget's own tooltip handling from running.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto colour = Images().ColourAt(help->pos().x(), help->pos().y());
        const std::string text = colour ? hexagon::ToolTipText(m_nToolTipFormat, *colour) : std::string();
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
        return true;
    }
    return QWidget::event(event);
}

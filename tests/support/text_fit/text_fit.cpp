/*
 * Hears every text the program draws through its text routines, by an observer set for the
 * object's lifetime, and turns what it heard into fault lines. The observer keeps, from
 * construction on, each text wider or, when wrapped, taller than its box, and where each text
 * painted on a widget lies. faults() clears that painted list and repaints the window with grab(),
 * so only this paint is looked at. It then looks for overlapping texts within one widget and for
 * texts under visible child controls, and measures Qt labels and buttons whose own text may lack
 * room.
 */
#include "support/text_fit/text_fit.h"

#include "controls/draw_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPaintDevice>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace testsupport {
namespace {

// Class name plus object name, if there is one, so that a fault line says which widget it means; a
// widget already destroyed shows as (gone).
QString describe(const QWidget* widget) {
    if (widget == nullptr)
        return QStringLiteral("(gone)");
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) +
           (name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name));
}

QString describe(const QRect& rect) {
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// Only the horizontal edges count here, because height is checked for wrapped texts alone; QRect's
// right() is the last pixel inside, so equal edges still fit.
bool wider(const QRect& extent, const QRect& box) {
    return extent.left() < box.left() || extent.right() > box.right();
}

// Qt's widgets that show a text of their own: the room the text needs against the room given.
void checkStandardWidget(QWidget& widget, QStringList& faults) {
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        const QString text = label->text();
        // Empty labels are skipped, and so is rich text, since the plain string's advance would
        // not measure it.
        if (text.isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
            return;
        const QRect room = label->contentsRect();
        // A wrapping label fits when the height it needs at its present width is within its
        // height; otherwise the text's one-line advance must fit the contents width.
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                            : label->fontMetrics().horizontalAdvance(text) <= room.width();
        if (!fits)
            faults << QStringLiteral("\"%1\" does not fit %2 %3")
                          .arg(text, describe(label), describe(label->geometry()));
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(&widget);
    if (button == nullptr || button->text().isEmpty())
        return;
    int needed = 0;
    // For check boxes and radio buttons the whole size hint, indicator included, is what must fit.
    if (qobject_cast<QCheckBox*>(button) != nullptr || qobject_cast<QRadioButton*>(button) != nullptr) {
        needed = button->sizeHint().width();
    } else if (qobject_cast<QPushButton*>(button) != nullptr) {
        // A push button's size hint has a floor of its own; the text and a small margin are
        // what must fit.
        needed = button->fontMetrics().horizontalAdvance(button->text()) + 8 +
                 (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    } else {
        // Buttons of other kinds are not measured.
        return;
    }
    if (needed > button->width())
        faults << QStringLiteral("\"%1\" needs %2 pixels in %3 of %4")
                      .arg(button->text())
                      .arg(needed)
                      .arg(describe(button))
                      .arg(button->width());
}

// Whether a painted text of widget lies under one of its visible descendants.
void checkUnderControls(const QString& text, const QRect& extent, QWidget& widget, QStringList& faults) {
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        // Hidden children, separate windows and children that let the mouse through do not count
        // as covering the text.
        if (!child->isVisibleTo(&widget) || child->isWindow() ||
            child->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        // The child's rectangle mapped into the painting widget's coordinates before it is
        // compared with the text's extent.
        const QRect place(child->mapTo(&widget, QPoint(0, 0)), child->size());
        if (place.intersects(extent)) {
            faults << QStringLiteral("\"%1\" %2 on %3 runs under %4 %5")
                          .arg(text, describe(extent), describe(&widget), describe(child), describe(place));
        }
    }
}

} // namespace

TextFitCheck::TextFitCheck() {
    setDrawnTextObserver([this](const DrawnText& drawn) {
        // Blank texts are ignored.
        if (drawn.text.trimmed().isEmpty())
            return;
        // Height counts only for wrapped text; a single line taller than its box is not a fault.
        const bool tooTall = drawn.wrapped && drawn.extent.height() > drawn.box.height();
        // A null box means the text was not drawn into a box, so there is nothing to measure it
        // against.
        if (!drawn.box.isNull() && (wider(drawn.extent, drawn.box) || tooTall)) {
            const QString fault = QStringLiteral("\"%1\" needs %2, its box is %3")
                                      .arg(drawn.text, describe(drawn.extent), describe(drawn.box));
            // The set drops repeats of a fault from later paints, while the list keeps the order
            // they were first seen in.
            if (!m_tooWide.contains(fault)) {
                m_tooWide.insert(fault);
                m_tooWideInOrder << fault;
            }
        }
        // Only texts painted straight on a widget can be tied to it for the overlap checks;
        // pixmaps and other devices are left out.
        if (drawn.device != nullptr && drawn.device->devType() == QInternal::Widget) {
            auto* widget = const_cast<QWidget*>(static_cast<const QWidget*>(drawn.device));
            // The ink rectangle, where the glyphs are, is kept as the extent, so overlaps are
            // judged by what shows rather than by the boxes.
            m_painted.push_back({drawn.text, drawn.ink, widget});
        }
    });
}

TextFitCheck::~TextFitCheck() {
    // An empty observer stops later draws from calling into this object once it is gone.
    setDrawnTextObserver({});
}

std::vector<std::string> TextFitCheck::faults(QWidget& window) {
    // Cleared before grab() so that only the paint this call causes is checked; the too-wide
    // faults are kept from construction on.
    m_painted.clear();
    window.grab();
    QStringList faults = m_tooWideInOrder;

    // Each text once per widget: a widget may paint more than once.
    std::vector<Painted> painted;
    for (const Painted& entry : m_painted) {
        if (entry.widget.isNull())
            continue;
        // The same text at the same place on the same widget from a repeated paint counts once;
        // otherwise every text repainted would overlap itself.
        const bool seen = std::any_of(painted.begin(), painted.end(), [&](const Painted& other) {
            return other.widget == entry.widget && other.text == entry.text && other.extent == entry.extent;
        });
        if (!seen)
            painted.push_back(entry);
    }
    // Each pair of entries is compared once, j always after i.
    for (std::size_t i = 0; i < painted.size(); ++i) {
        for (std::size_t j = i + 1; j < painted.size(); ++j) {
            if (painted[i].widget == painted[j].widget && painted[i].extent.intersects(painted[j].extent)) {
                faults << QStringLiteral("\"%1\" %2 and \"%3\" %4 overlap on %5")
                              .arg(painted[i].text, describe(painted[i].extent), painted[j].text,
                                   describe(painted[j].extent), describe(painted[i].widget));
            }
        }
        // Runs per entry, so one text under two controls yields two lines.
        checkUnderControls(painted[i].text, painted[i].extent, *painted[i].widget, faults);
    }

    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    // The window itself goes first, since findChildren returns only its descendants.
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        // A widget counts when it would be visible with the window shown, so hidden pages and tabs
        // are skipped.
        if (widget->isVisibleTo(&window) || widget == &window)
            checkStandardWidget(*widget, faults);
    }
    std::vector<std::string> lines;
    for (const QString& fault : faults)
        lines.push_back(fault.toStdString());
    return lines;
}

bool TextFitCheck::saveScreenshot(QWidget& window, const QString& name) {
    // The folder is a path fixed at build time.
    const QString folder = QStringLiteral(TOLVARN_TEXT_FIT_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace testsupport

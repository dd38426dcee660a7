#pragma once

// What a person sees of a tooltip: the mouse comes over a control, and after its delay the
// tip shows a text, read here as it is displayed.

#include <optional>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace testsupport {

struct ShownToolTip {
    QString text;  // as given to the tip
    QString plain; // what it reads on screen
};

// The mouse comes over the control; the tip it shows within the patience, if any.
inline std::optional<ShownToolTip> hoverForToolTip(QWidget& control, int patienceMs = 5000) {
    // A tip that is shown goes first (it takes a moment to go).
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, patienceMs))
        return std::nullopt;
    QEnterEvent enter(QPointF(2, 2), control.mapTo(control.window(), QPointF(2, 2)),
                      control.mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(&control, &enter);
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, patienceMs))
        return std::nullopt;
    QTextDocument document;
    if (Qt::mightBeRichText(QToolTip::text()))
        document.setHtml(QToolTip::text());
    else
        document.setPlainText(QToolTip::text());
    return ShownToolTip{QToolTip::text(), document.toPlainText()};
}

// The tip's own window while it is shown.
inline QWidget* shownToolTipWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The window with the tip of its control over it, saved under the folder. The tip lies where
// a desktop puts it, under the control's middle; the test screen is too small to say.
inline bool saveWithToolTip(QWidget& window, const QWidget& control, const QString& folder,
                            const QString& name) {
    QWidget* tip = shownToolTipWindow();
    const QImage page = window.grab().toImage();
    QRect area(QPoint(0, 0), page.size());
    QPoint tipAt;
    QImage tipPicture;
    if (tip != nullptr) {
        tipAt = control.mapTo(&window, QPoint(control.width() / 2, control.height())) + QPoint(2, 16);
        tipPicture = tip->grab().toImage();
        area = area.united(QRect(tipAt, tipPicture.size()));
    }
    QImage picture(area.size(), QImage::Format_ARGB32);
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    painter.drawImage(-area.topLeft(), page);
    if (!tipPicture.isNull())
        painter.drawImage(tipAt - area.topLeft(), tipPicture);
    painter.end();
    QDir().mkpath(folder);
    return picture.save(QDir(folder).filePath(name));
}

} // namespace testsupport

#pragma once

// Checks that a window's texts fit the boxes they are given and do not run into each other
// or under a control, with the fonts the program resolves.

#include <string>
#include <vector>

#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace testsupport {

class TextFitCheck {
public:
    // Hears every text drawn through the program's text routines from now on.
    TextFitCheck();
    ~TextFitCheck();
    TextFitCheck(const TextFitCheck&) = delete;
    TextFitCheck& operator=(const TextFitCheck&) = delete;

    // Paints the window and everything on it afresh and returns one line per fault: a text
    // wider (or, wrapped, taller) than its box, at any time since construction; two texts of
    // one widget that overlap; a text under a control of the widget that painted it; a label,
    // check box, radio or push button whose text needs more room than it has.
    std::vector<std::string> faults(QWidget& window);

    // Saves a picture of the window under the screenshot folder, for a person to look at.
    static bool saveScreenshot(QWidget& window, const QString& name);

private:
    // Where a text's glyphs are: overlaps are of what a person sees.
    struct Painted {
        QString text;
        QRect extent;
        QPointer<QWidget> widget;
    };

    std::vector<Painted> m_painted;
    QSet<QString> m_tooWide;
    QStringList m_tooWideInOrder;
};

} // namespace testsupport

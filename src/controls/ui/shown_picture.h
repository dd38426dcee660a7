#pragma once

#include "platform/win_types.h"

#include <memory>

#include <QImage>
#include <QObject>
#include <QSize>

class SkinFace;
class QPainter;
class QWidget;

// A skin picture that a widget holds only while it is shown: decoded, or shared with whoever
// holds it already, when first asked for, and let go of when the widget is hidden (its window
// sent to the tray, or the widget itself hidden), to be decoded again when next asked for.
class ShownPicture : public QObject {
public:
    explicit ShownPicture(QWidget* widget, UINT id = 0);
    ~ShownPicture() override;
    ShownPicture(const ShownPicture&) = delete;
    ShownPicture& operator=(const ShownPicture&) = delete;

    // Another picture; the one held goes.
    void SetId(UINT id);
    UINT Id() const { return m_id; }
    // A null image when the id names no picture that can be decoded.
    const QImage& Image();
    // The picture's size without decoding it; empty when the id names no picture.
    QSize Size() const;
    bool IsHeld() const { return m_face != nullptr; }
    void Release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UINT m_id = 0;
    std::shared_ptr<const SkinFace> m_face;
};

// Draws a window's picture at its top-left corner, over opaque black where the picture is
// transparent or missing.
void drawOnBlack(QPainter& painter, const QImage& picture);

#pragma once

#include "controls/slider_geometry.h"
#include "platform/win_types.h"

#include <cstdint>
#include <memory>

#include <QImage>
#include <QWidget>

class ShownPicture;

// Trackbar notification codes, with the values of the Windows scroll messages.
inline constexpr UINT TB_LINEUP = 0;
inline constexpr UINT TB_LINEDOWN = 1;
inline constexpr UINT TB_PAGEUP = 2;
inline constexpr UINT TB_PAGEDOWN = 3;
inline constexpr UINT TB_THUMBPOSITION = 4;
inline constexpr UINT TB_TOP = 6;
inline constexpr UINT TB_BOTTOM = 7;
inline constexpr UINT TB_ENDTRACK = 8;

// A horizontal trackbar whose channel and thumb are PNG skins. A click beside the thumb
// jumps it there, dragging with the left button alone moves it; each such change takes the
// focus and is posted to the owner as hScroll(TB_THUMBPOSITION, position). Releasing the
// mouse button after a click or drag posts releasedCapture(). Arrow, page, Home and End
// keys move it as a trackbar's keys do and end with TB_ENDTRACK at the key's release.
class CMySliderControl : public QWidget {
    Q_OBJECT
public:
    static constexpr UINT kThumbImageId = 440;

    explicit CMySliderControl(QWidget* parent = nullptr);
    ~CMySliderControl() override;

    // The area of the parent's picture that the trackbar covers (its geometry at this call),
    // painted under the channel: decoded, or shared with whoever holds it, only while the
    // trackbar is shown.
    void SetBackgroundPicture(UINT pictureId);

    // Loads the thumb (PNG 440) and remembers the channel image; the second argument is
    // not used.
    void SetChannelImage(UINT channelPngId, UINT reserved = 0);
    UINT ChannelImageId() const { return m_nChannelImageId; }
    int ThumbWidth() const { return m_nThumbWidth; }

    // The trackbar's range and position; the position always stays in the range.
    void SetRange(int minimum, int maximum, bool redraw = false);
    void SetRangeMin(int minimum, bool redraw = false);
    void SetRangeMax(int maximum, bool redraw = false);
    int GetRangeMin() const { return m_nMin; }
    int GetRangeMax() const { return m_nMax; }
    void SetPos(int position);
    int GetPos() const { return m_nPos; }
    void SetLineSize(int size) { m_nLineSize = size; }
    // Until the next range change, which makes it a fifth of the range again.
    void SetPageSize(int size) { m_nPageSize = size; }
    int GetLineSize() const { return m_nLineSize; }
    int GetPageSize() const { return m_nPageSize; }

    void SetDlgCtrlID(UINT id) { m_nCtrlId = id; }
    UINT GetDlgCtrlID() const { return m_nCtrlId; }

    QRect GetThumbRect() const;
    // Moves to the position that x means, takes the focus and posts hScroll, also when
    // the position did not change.
    void SetPosFromX(int x);
    void DrawThumb(QPainter* painter);

signals:
    void hScroll(UINT code, int position);
    void releasedCapture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    slider::Metrics Metrics() const;
    void PostScroll(UINT code, int position);
    void KeyMove(UINT code, std::int64_t position);

    QImage m_thumb;
    std::unique_ptr<ShownPicture> m_background;
    QRect m_backgroundArea;
    UINT m_nChannelImageId = 0;
    int m_nThumbWidth = 0;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPos = 0;
    int m_nLineSize = 1;
    int m_nPageSize = 20;
    bool m_bPressed = false;
    bool m_bKeyTracking = false;
    UINT m_nCtrlId = 0;
};

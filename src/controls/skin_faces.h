#pragma once

#include "platform/win_types.h"

#include <cstddef>
#include <memory>
#include <vector>

#include <QImage>
#include <QSize>

// A PNG resource decoded once and shared by every button that shows it; its hover and grey
// looks are made the first time one is asked for. User-interface thread only.
class SkinFace {
public:
    explicit SkinFace(QImage plain) : m_plain(std::move(plain)) {}

    const QImage& Plain() const { return m_plain; }
    const QImage& Brightened() const;
    const QImage& Greyed() const;
    QSize Size() const { return m_plain.size(); }

private:
    QImage m_plain;
    mutable QImage m_brightened;
    mutable QImage m_greyed;
};

// The face of a PNG id, decoded only while no one holds it; it goes when its last holder lets
// go. Null when the id names no image that can be decoded. User-interface thread only.
std::shared_ptr<const SkinFace> sharedSkinFace(UINT id);

// How many faces some holder keeps decoded, and whether one of them is that of id; neither
// decodes anything.
std::size_t heldSkinFaceCount();
bool isSkinFaceHeld(UINT id);

// A PNG resource's size without decoding it; empty when the id names no image.
QSize skinImageSize(UINT id);

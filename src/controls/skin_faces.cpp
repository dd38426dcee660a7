/*
 * Keeps one process-wide map from PNG resource id to a weak reference, so a decoded face lives
 * only while some caller still holds its shared_ptr. sharedSkinFace hands back a live face if one
 * exists and otherwise decodes a new one and records it. heldSkinFaceCount and isSkinFaceHeld only
 * inspect the map. SkinFace makes its hover and grey images from the plain one the first time each
 * is asked for, and keeps them in mutable members.
 */
#include "controls/skin_faces.h"

#include "controls/face_variants.h"
#include "platform/resource_images.h"

#include <algorithm>
#include <map>

namespace {

std::map<UINT, std::weak_ptr<const SkinFace>>& knownFaces() {
    static std::map<UINT, std::weak_ptr<const SkinFace>> faces;
    return faces;
}

} // namespace

const QImage& SkinFace::Brightened() const {
    if (m_brightened.isNull() && !m_plain.isNull())
        m_brightened = brightenedFace(m_plain);
    return m_brightened;
}

const QImage& SkinFace::Greyed() const {
    if (m_greyed.isNull() && !m_plain.isNull())
        m_greyed = greyedFace(m_plain);
    return m_greyed;
}

std::shared_ptr<const SkinFace> sharedSkinFace(UINT id) {
    if (id == 0)
        return nullptr;
    // operator[] adds an empty entry for a new id. An id that fails to load therefore stays in the
    // map as an expired entry, which the count and isSkinFaceHeld skip.
    std::weak_ptr<const SkinFace>& known = knownFaces()[id];
    if (std::shared_ptr<const SkinFace> held = known.lock())
        return held;
    QImage image = platform::loadPngResource(id);
    if (image.isNull())
        return nullptr;
    auto face = std::make_shared<const SkinFace>(std::move(image));
    known = face;
    return face;
}

std::size_t heldSkinFaceCount() {
    return static_cast<std::size_t>(std::count_if(knownFaces().begin(), knownFaces().end(),
                                                  [](const auto& known) { return !known.second.expired(); }));
}

bool isSkinFaceHeld(UINT id) {
    const auto known = knownFaces().find(id);
    return known != knownFaces().end() && !known->second.expired();
}

QSize skinImageSize(UINT id) {
    if (id == 0)
        return {};
    const QSize size = platform::pngResourceSize(id);
    if (!size.isValid())
        platform::reportMissingPicture(platform::PictureKind::Png, id);
    return size;
}

#include "controls/skin_faces.h"

#include "controls/face_variants.h"
#include "platform/resource_images.h"

#include <algorithm>
#include <map>

namespace {

constexpr std::size_t kMostThreads = 2;

struct KnownFace {
    std::weak_ptr<const SkinFace> face;
    std::weak_ptr<SkinFacePrefetch::Decoding> decoding;
};

std::map<UINT, KnownFace>& knownFaces() {
    static std::map<UINT, KnownFace> faces;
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
    KnownFace& known = knownFaces()[id];
    if (std::shared_ptr<const SkinFace> held = known.face.lock())
        return held;
    QImage image;
    const std::shared_ptr<SkinFacePrefetch::Decoding> decoding = known.decoding.lock();
    if (decoding && decoding->image.valid())
        image = decoding->image.get();
    else
        image = platform::loadPngResource(id);
    if (image.isNull())
        return nullptr;
    auto face = std::make_shared<const SkinFace>(std::move(image));
    known.face = face;
    return face;
}

std::size_t heldSkinFaceCount() {
    return static_cast<std::size_t>(
        std::count_if(knownFaces().begin(), knownFaces().end(),
                      [](const auto& known) { return !known.second.face.expired(); }));
}

bool isSkinFaceHeld(UINT id) {
    const auto known = knownFaces().find(id);
    return known != knownFaces().end() && !known->second.face.expired();
}

QSize skinImageSize(UINT id) {
    if (id == 0)
        return {};
    const QSize size = platform::pngResourceSize(id);
    if (!size.isValid())
        platform::reportMissingPicture(platform::PictureKind::Png, id);
    return size;
}

SkinFacePrefetch::SkinFacePrefetch(const std::vector<UINT>& ids) {
    for (const UINT id : ids) {
        if (id == 0)
            continue;
        KnownFace& known = knownFaces()[id];
        if (!known.face.expired() || !known.decoding.expired())
            continue;
        auto decoding = std::make_shared<Decoding>();
        decoding->id = id;
        known.decoding = decoding;
        m_decoding.push_back(std::move(decoding));
    }
    // Two threads have the hub's pictures ready for its first paint; more were seen to slow
    // the thread that sets the window up on a busy machine.
    const std::size_t threads = std::min(m_decoding.size(), kMostThreads);
    for (std::size_t i = 0; i < threads; ++i) {
        // Reading the program's resources and decoding them into images of their own is all
        // the threads do.
        m_threads.emplace_back([this] {
            for (std::size_t next = m_next++; next < m_decoding.size() && !m_stop; next = m_next++) {
                Decoding& decoding = *m_decoding[next];
                decoding.done.set_value(platform::loadPngResource(decoding.id));
            }
        });
    }
}

SkinFacePrefetch::~SkinFacePrefetch() {
    m_stop = true;
    for (std::thread& thread : m_threads)
        thread.join();
}

#pragma once

#include "platform/resource_images.h"

#include <gtest/gtest.h>

namespace testsupport {

// In tests a picture the code asks for and the program lacks is a failure of the test that
// asked, not only a line in the log.
inline void failOnMissingPictures() {
    platform::setMissingPictureHandler([](platform::PictureKind kind, UINT id) {
        ADD_FAILURE() << "the program has no " << (kind == platform::PictureKind::Png ? "PNG " : "icon ")
                      << id << ": add it to resources/skins/manifest.tsv";
    });
}

// For a test that asks for missing pictures on purpose.
class AllowMissingPictures {
public:
    AllowMissingPictures() { platform::setMissingPictureHandler({}); }
    ~AllowMissingPictures() { failOnMissingPictures(); }
    AllowMissingPictures(const AllowMissingPictures&) = delete;
    AllowMissingPictures& operator=(const AllowMissingPictures&) = delete;
};

} // namespace testsupport

#include "device/split_chunk_reader.h"

namespace {

constexpr int kSplitLayerCount = 3;

bool isLayer(int layerIndex) {
    return layerIndex >= 0 && layerIndex < kSplitLayerCount;
}

BlockResult noSuchLayer(int layerIndex) {
    BlockResult result;
    result.fault = BlockFault::BadRequest;
    result.message = QStringLiteral("The split keyboard has no layer %1.").arg(layerIndex + 1);
    return result;
}

} // namespace

QString SplitLayerRead::Message() const {
    if (ok())
        return {};
    return QString::fromLatin1(SPLIT_READ_FAIL_TEXT) + QStringLiteral("\n\n") + result.message;
}

SplitLayerRead ReadSplitLayer(DeviceId target, int layerIndex, const BlockOptions& options) {
    SplitLayerRead read;
    if (!isLayer(layerIndex)) {
        read.result = noSuchLayer(layerIndex);
        return read;
    }
    SplitLayerImage bytes{};
    read.result = ReadBlock(target, REGION_SPLIT_LAYOUT, splitLayerAddress(layerIndex), bytes, options);
    if (read.ok())
        read.image = bytes;
    return read;
}

BlockResult WriteSplitLayer(DeviceId target, int layerIndex,
                            std::span<const BYTE, SPLIT_REPROGRAM_BLOCK_SIZE> image,
                            const BlockOptions& options) {
    if (!isLayer(layerIndex))
        return noSuchLayer(layerIndex);
    return WriteBlock(target, splitLayerSequence(layerIndex), image, options, PieceOrder::HeadLast);
}

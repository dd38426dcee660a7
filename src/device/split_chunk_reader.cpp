/*
 * Reads and writes the split keyboard's three layer blocks through ReadBlock and WriteBlock. Any
 * other layer index gets a BadRequest result before anything is sent. A read also consults the
 * write record to flag a layer whose earlier write did not finish.
 */
#include "device/split_chunk_reader.h"

namespace {

constexpr int kSplitLayerCount = 3;

bool isLayer(int layerIndex) {
    return layerIndex >= 0 && layerIndex < kSplitLayerCount;
}

// The message counts layers from 1, so index 3 reads "no layer 4".
BlockResult noSuchLayer(int layerIndex) {
    BlockResult result;
    result.fault = BlockFault::BadRequest;
    result.message = QStringLiteral("The split keyboard has no layer %1.").arg(layerIndex + 1);
    return result;
}

// Each failure's message is the fixed read-failure text followed by the transfer's own message,
// and the BlockResult is kept as its detail.
SplitLayerRead readFailed(const BlockResult& result) {
    return SplitLayerRead::failed(
        QString::fromLatin1(SPLIT_READ_FAIL_TEXT) + QStringLiteral("\n\n") + result.message, {}, result);
}

} // namespace

SplitLayerRead ReadSplitLayer(DeviceId target, int layerIndex, const BlockOptions& options) {
    if (!isLayer(layerIndex))
        return readFailed(noSuchLayer(layerIndex));
    SplitLayer layer;
    const BlockResult read =
        ReadBlock(target, REGION_SPLIT_LAYOUT, splitLayerAddress(layerIndex), layer.image, options);
    if (!read)
        return readFailed(read);
    layer.pieceCount = read.pieceCount;
    layer.serialNumber = read.serialNumber;
    // The write record is looked up by this unit's serial number and the layer's place.
    layer.writeCut = BlockWriteWasCut({target, read.serialNumber}, splitLayerPlace(layerIndex), layer.image);
    return layer;
}

BlockResult WriteSplitLayer(DeviceId target, int layerIndex,
                            std::span<const BYTE, SPLIT_REPROGRAM_BLOCK_SIZE> image,
                            const BlockOptions& options) {
    if (!isLayer(layerIndex))
        return noSuchLayer(layerIndex);
    // With HeadLast the head piece goes last, so a write stopped part-way leaves the head erased,
    // which IsCutKeyMapBlock recognises.
    return WriteBlock(target, splitLayerSequence(layerIndex), image, options, PieceOrder::HeadLast);
}

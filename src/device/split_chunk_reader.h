#pragma once

#include "device/block_transfer.h"
#include "platform/result.h"

#include <array>
#include <span>

#include <QString>

// The split keyboard's layer key maps in its flash (region 4, one block per layer), moved
// whole through the block routine. A read that fails or times out part-way hands back
// nothing, so a partly read layer can never be shown or written back.

// What the page tells its user when a layer could not be read.
inline constexpr char SPLIT_READ_FAIL_TEXT[] = "ERROR: Read fail!";

using SplitLayerImage = std::array<BYTE, SPLIT_REPROGRAM_BLOCK_SIZE>;

// A layer read whole, with the pieces it took.
struct SplitLayer {
    SplitLayerImage image{};
    std::size_t pieceCount = 0;
    // A write of the layer that this program began on this unit did not end: the layer is
    // damaged whatever its bytes say (block_write_record.h).
    bool writeCut = false;
    // Of the unit read (empty: it has none).
    QString serialNumber;
};
// A failure's message is SPLIT_READ_FAIL_TEXT and why; its detail the transfer's result.
using SplitLayerRead = Result<SplitLayer, BlockResult>;

// Where layer layerIndex lives, for its write record and its kept copy.
inline BlockPlace splitLayerPlace(int layerIndex) {
    return blockPlaceOf(splitLayerSequence(layerIndex));
}

// Reads layer layerIndex (0 to 2) of the keyboard target; a layer index outside that range
// is BadRequest and nothing is sent.
SplitLayerRead ReadSplitLayer(DeviceId target, int layerIndex, const BlockOptions& options = {});

// Writes a layer: the erase naming region 4 and the block's length, the pieces with bounded
// resends, and the finishing command only when every piece was taken.
BlockResult WriteSplitLayer(DeviceId target, int layerIndex,
                            std::span<const BYTE, SPLIT_REPROGRAM_BLOCK_SIZE> image,
                            const BlockOptions& options = {});

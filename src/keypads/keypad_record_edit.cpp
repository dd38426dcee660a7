/*
 * Edits a keypad key map block one record at a time. plannedStore looks only at the block and says
 * whether a store would replace a record, append one or be refused. AddOrReplaceRecord and
 * storeRecordInBothLayers act only after that plan is accepted, so a refused store changes
 * nothing. RemoveRecord rebuilds the record array from the records it keeps, so the records in use
 * stay packed at the front. keypadRecordEditMessage turns the two refusals into text for the user.
 */
#include "keypads/keypad_record_edit.h"

#include <algorithm>
#include <optional>

namespace {

// Returns the index of the first record in use whose source-key bytes equal keys. The search
// covers only recordsInUse, so records past Count never match. The result is nullopt when nothing
// matches, and also when the count is invalid, because recordsInUse is then empty.
std::optional<std::size_t> recordOfKey(const KeypadReprogramBlock& block, const KeypadSourceKeyBitmap& keys) {
    const auto records = recordsInUse(block);
    const auto found = std::find_if(records.begin(), records.end(), [&keys](const KeypadRemapRecord& record) {
        return record.SourceKeys == keys;
    });
    if (found == records.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - records.begin());
}

// What AddOrReplaceRecord would do, without doing it.
KeypadRecordEdit plannedStore(const KeypadReprogramBlock& block, const KeypadSourceKeyBitmap& keys) {
    // Damage is checked first: when Count is beyond the block, neither a replace nor an append may
    // touch Records.
    if (!hasValidCount(block))
        return KeypadRecordEdit::BlockDamaged;
    // An existing record of the key is replaced even in a full block, so a map that holds all 22
    // records can still change a key it already holds.
    if (recordOfKey(block, keys))
        return KeypadRecordEdit::Replaced;
    if (block.Count >= KEYPAD_RECORD_COUNT_MAX)
        return KeypadRecordEdit::BlockFull;
    return KeypadRecordEdit::Appended;
}

} // namespace

QString keypadRecordEditMessage(KeypadRecordEdit edit) {
    switch (edit) {
    case KeypadRecordEdit::BlockFull:
        return QStringLiteral("The key map has no free record for this key: all %1 records are in use by "
                              "other entries. The change was not stored. RESET starts an empty key map.")
            .arg(KEYPAD_RECORD_COUNT_MAX);
    case KeypadRecordEdit::BlockDamaged:
        return QStringLiteral("The key map is damaged: it claims more records than it can hold. The change "
                              "was not stored. RESET starts an empty key map.");
    case KeypadRecordEdit::Replaced:
    case KeypadRecordEdit::Appended:
    case KeypadRecordEdit::Removed:
    case KeypadRecordEdit::NothingFound:
        break;
    }
    return {};
}

KeypadRecordEdit AddOrReplaceRecord(KeypadReprogramBlock& block, const KeypadRemapRecord& entry,
                                    KeypadKind kind) {
    const KeypadRecordEdit planned = plannedStore(block, entry.SourceKeys);
    if (isRefusedEdit(planned))
        return planned;
    // slot starts at Count, the first free record. For example, with Count 3 the store writes
    // Records[3] and Count becomes 4. plannedStore has already refused a full block without a
    // match, so slot is below KEYPAD_RECORD_COUNT_MAX here.
    std::size_t slot = block.Count;
    if (const auto found = recordOfKey(block, entry.SourceKeys))
        slot = *found;
    else
        ++block.Count;
    KeypadRemapRecord& record = block.Records[slot];
    record.SourceKeys = entry.SourceKeys;
    // Only the keypad's target size is copied. Target bytes past that size, and the reserved
    // bytes, keep what the record held before.
    std::copy_n(entry.Target.begin(), keypadModel(kind).targetSize, record.Target.begin());
    return planned;
}

KeypadRecordEdit RemoveRecord(KeypadReprogramBlock& block, const KeypadSourceKeyBitmap& sourceKeys) {
    if (!hasValidCount(block))
        return KeypadRecordEdit::BlockDamaged;
    if (block.Count == 0)
        return KeypadRecordEdit::NothingFound;
    // The kept records are gathered into a fresh zeroed array that then replaces Records whole.
    // Every slot behind the kept records ends up zeroed, and the kept records keep their order.
    std::array<KeypadRemapRecord, KEYPAD_RECORD_COUNT_MAX> kept{};
    std::size_t keptCount = 0;
    for (const KeypadRemapRecord& record : recordsInUse(block)) {
        if (record.SourceKeys != sourceKeys)
            kept[keptCount++] = record;
    }
    // Every matching record is dropped, not only the first. For example, Count 5 with one match
    // gives keptCount 4 and the answer Removed.
    const bool removed = keptCount < block.Count;
    block.Records = kept;
    block.Count = static_cast<WORD>(keptCount);
    return removed ? KeypadRecordEdit::Removed : KeypadRecordEdit::NothingFound;
}

KeypadRecordEdit storeRecordInBothLayers(KeypadReprogramBlock& layer1, KeypadReprogramBlock& layer2,
                                         const KeypadRemapRecord& entry) {
    // Both layers are checked before either is written, so a refusal from layer 2 leaves layer 1
    // as it was.
    const KeypadRecordEdit first = plannedStore(layer1, entry.SourceKeys);
    if (isRefusedEdit(first))
        return first;
    const KeypadRecordEdit second = plannedStore(layer2, entry.SourceKeys);
    if (isRefusedEdit(second))
        return second;
    // The plans above already decided each outcome, so the results of these calls are not needed.
    // The NumPad's target size decides how many target bytes go into both layers.
    AddOrReplaceRecord(layer1, entry, KeypadKind::NumPad);
    AddOrReplaceRecord(layer2, entry, KeypadKind::NumPad);
    if (first == KeypadRecordEdit::Appended || second == KeypadRecordEdit::Appended)
        return KeypadRecordEdit::Appended;
    return KeypadRecordEdit::Replaced;
}

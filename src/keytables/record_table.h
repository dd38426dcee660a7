#pragma once

#include "device/keymap_block_check.h"
#include "platform/byte_order.h"
#include "platform/result.h"
#include "platform/win_types.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include <QString>

// A key map as the keyboards, the keypads and the split keyboard keep it, in flash and in
// their data files alike: a magic text, maybe a head byte of the device's own, a u16 record
// count (little-endian) and a fixed number of record slots. A record starts with the bitmap
// of the key it remaps, then the target the key produces, then one reserved byte that no
// edit writes. The models differ only in the values of a RecordTableLayout.

// Which records are the same key's.
enum class RecordMatch {
    WholeKey,          // every byte of the source keys
    KeyWithoutFnLayer, // the Fn-layer bit left out: a key's two layers replace each other
};

// Who keeps the number of records the edits look at, and so which count a page hands to
// the edits: its own, or the block's Count.
enum class RecordCount {
    // The page keeps its own count; a block read with a count over the maximum is shown
    // without records, and the next edit starts again at slot 0.
    Page,
    // The block's Count is the count; one over the maximum refuses every edit (damaged).
    Block,
};

// What a data file must be to be taken, and how it is written.
struct RecordFileRule {
    bool exactSize = true;      // else a longer file is taken, its tail ignored
    bool magicChecked = true;   // a file without the layout's magic is refused
    bool magicStamped = true;   // the file is written with the magic
    bool countAccepted = false; // written with count 0 when the block's is over the maximum
};

// The words a page's messages use for its key map and its files (UTF-8, no markup).
struct RecordTableTexts {
    std::string_view fileKind;   // "a key-map file": what a valid file is
    std::string_view records;    // "remapped keys": what records are to the user
    std::string_view holder;     // "a keyboard keeps": what holds at most the maximum
    std::string_view savedThing; // "key map": what a save writes
    std::string_view full;       // an edit refused for want of a free slot; %1 the maximum
    // An edit refused for a count beyond the block; only a layout whose block keeps the
    // count (RecordCount::Block) meets one.
    std::string_view damaged = "The key map is damaged: it claims more records than it can hold. The "
                               "change was not stored.";
};

struct RecordTableLayout {
    std::string_view magic;     // at offset 0, no terminator
    std::size_t headSize = 0;   // bytes between the magic and the count
    std::size_t keySize = 0;    // source-key bitmap at the start of a record
    std::size_t targetSize = 0; // then the target
    std::size_t recordCountMax = 0;
    // Target bytes an edit writes; the rest of the target is kept as it was.
    std::size_t editedTargetSize = 0;
    RecordMatch match = RecordMatch::WholeKey;
    RecordCount count = RecordCount::Page;
    std::size_t fnLayerByte = 0; // the source-key bit that marks a record of the Fn layer
    BYTE fnLayerMask = 0;        // 0: the layout has no Fn layer
    RecordFileRule file{};
    RecordTableTexts texts{};

    constexpr std::size_t countOffset() const { return magic.size() + headSize; }
    constexpr std::size_t recordsOffset() const { return countOffset() + 2; }
    constexpr std::size_t recordSize() const { return keySize + targetSize + 1; }
    constexpr std::size_t blockSize() const { return recordsOffset() + recordSize() * recordCountMax; }
    // Where the damaged-block rule looks.
    constexpr KeyMapBlockLayout blockLayout() const {
        return {magic, countOffset(), recordsOffset(), recordSize(), recordCountMax};
    }
};

// Where a layout puts the count and the records, how long a record and the block are: what
// each model pins against the sizes its device and files use.
constexpr bool LaysOut(const RecordTableLayout& layout, std::size_t countOffset, std::size_t recordsOffset,
                       std::size_t recordSize, std::size_t blockSize) {
    return layout.countOffset() == countOffset && layout.recordsOffset() == recordsOffset &&
           layout.recordSize() == recordSize && layout.blockSize() == blockSize;
}

// Two layouts of one block type (the two keypads): they differ only in their magic and how
// much of the target an edit writes.
constexpr bool SameShape(const RecordTableLayout& a, const RecordTableLayout& b) {
    return a.magic.size() == b.magic.size() && a.headSize == b.headSize && a.keySize == b.keySize &&
           a.targetSize == b.targetSize && a.recordCountMax == b.recordCountMax && a.match == b.match &&
           a.count == b.count && a.editedTargetSize <= a.targetSize && b.editedTargetSize <= b.targetSize;
}

// What an edit did, or why it did nothing.
enum class RecordEdit {
    Replaced,     // the key's record took the entry in place
    Appended,     // the entry went into the first free slot, which keeps its reserved byte
    Removed,      // the key's records are gone, the others moved up
    NothingFound, // no record to remove
    Full,         // refused: every slot is in use and none is the key's
    Damaged,      // refused: the count is beyond the block
};

constexpr bool IsRefusedEdit(RecordEdit edit) {
    return edit == RecordEdit::Full || edit == RecordEdit::Damaged;
}

// A sentence for the user about a refused edit; empty for the others.
QString RecordEditMessage(const RecordTableLayout& layout, RecordEdit edit);

// Why a data file was not taken or not written.
enum class RecordFileProblem { None, CannotOpen, WrongSize, NoMagic, TooManyRecords, CannotWrite };

// The one answer of the data-file reader and writer: the block, or what to tell the user.
template <class T = void>
using RecordFileResult = Result<T, RecordFileProblem>;

template <class T>
RecordFileProblem ProblemOf(const RecordFileResult<T>& result) {
    return result ? RecordFileProblem::None : *result.detail();
}

// The name a message gives a file: its last path component.
QString RecordFileName(const QString& path);

// Whether bytes hold a file the layout takes (size, magic, count as its file rule says); the
// message names fileName. On success the value is the block's image, exactly blockSize bytes.
RecordFileResult<std::span<const BYTE>> CheckRecordFile(const RecordTableLayout& layout,
                                                        std::span<const BYTE> bytes, const QString& fileName);
// A regular file's bytes, read no further than the file rule needs.
RecordFileResult<QByteArray> ReadRecordFileBytes(const RecordTableLayout& layout, const QString& path);
// Writes the image through a temporary file; an earlier file stays whole on failure.
RecordFileResult<> WriteRecordFileBytes(const RecordTableLayout& layout, const QString& path,
                                        std::span<const BYTE> image);

template <std::size_t N>
using KeyBitmapOf = std::array<BYTE, N>;

template <const RecordTableLayout& L>
struct TableEntry;

// A record; every byte has its field, so decode followed by encode gives the same bytes.
template <const RecordTableLayout& L>
struct TableRecord {
    using Image = std::array<BYTE, L.recordSize()>;

    KeyBitmapOf<L.keySize> SourceKeys{};
    KeyBitmapOf<L.targetSize> Target{};
    BYTE Reserved = 0;

    bool IsFnLayer() const { return (SourceKeys[L.fnLayerByte] & L.fnLayerMask) != 0; }
    TableEntry<L> Entry() const { return {SourceKeys, Target}; }

    Image encode() const {
        Image bytes{};
        auto out = std::copy(SourceKeys.begin(), SourceKeys.end(), bytes.begin());
        out = std::copy(Target.begin(), Target.end(), out);
        *out = Reserved;
        return bytes;
    }

    static TableRecord decode(std::span<const BYTE, L.recordSize()> bytes) {
        TableRecord record;
        const auto target = bytes.begin() + static_cast<std::ptrdiff_t>(L.keySize);
        std::copy(bytes.begin(), target, record.SourceKeys.begin());
        std::copy(target, target + static_cast<std::ptrdiff_t>(L.targetSize), record.Target.begin());
        record.Reserved = bytes[L.keySize + L.targetSize];
        return record;
    }

    friend bool operator==(const TableRecord&, const TableRecord&) = default;
};

// The record under edit: a record without its reserved byte.
template <const RecordTableLayout& L>
struct TableEntry {
    KeyBitmapOf<L.keySize> SourceKeys{};
    KeyBitmapOf<L.targetSize> Target{};

    bool IsFnLayer() const { return (SourceKeys[L.fnLayerByte] & L.fnLayerMask) != 0; }

    friend bool operator==(const TableEntry&, const TableEntry&) = default;
};

// The bytes between the magic and the count. Only the keypads have one: the keyboard layout
// code their firmware applies.
template <std::size_t N>
struct RecordTableHead;
template <>
struct RecordTableHead<0> {
    friend bool operator==(const RecordTableHead&, const RecordTableHead&) = default;
};
template <>
struct RecordTableHead<1> {
    BYTE Layout = 0;
    friend bool operator==(const RecordTableHead&, const RecordTableHead&) = default;
};

// A whole block. Every byte has its field, so decode followed by encode gives the same bytes,
// whatever they hold (a count over the maximum included). A value-initialised block is all
// zero, its magic included.
template <const RecordTableLayout& L>
struct RecordTable : RecordTableHead<L.headSize> {
    using Record = TableRecord<L>;
    using Image = std::array<BYTE, L.blockSize()>;
    static constexpr const RecordTableLayout& layout = L;

    std::array<BYTE, L.magic.size()> Magic{};
    WORD Count = 0; // records in use as the block says
    std::array<Record, L.recordCountMax> Records{};

    Image encode() const {
        Image bytes{};
        std::copy(Magic.begin(), Magic.end(), bytes.begin());
        if constexpr (L.headSize == 1)
            bytes[L.magic.size()] = this->Layout;
        platform::putU16(bytes, L.countOffset(), Count);
        for (std::size_t i = 0; i < L.recordCountMax; ++i) {
            const auto record = Records[i].encode();
            std::copy(record.begin(), record.end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(L.recordsOffset() + i * L.recordSize()));
        }
        return bytes;
    }

    static RecordTable decode(std::span<const BYTE, L.blockSize()> bytes) {
        RecordTable block;
        std::copy_n(bytes.begin(), L.magic.size(), block.Magic.begin());
        if constexpr (L.headSize == 1)
            block.Layout = bytes[L.magic.size()];
        block.Count = platform::getU16(bytes, L.countOffset());
        for (std::size_t i = 0; i < L.recordCountMax; ++i) {
            block.Records[i] = Record::decode(
                bytes.subspan(L.recordsOffset() + i * L.recordSize()).template first<L.recordSize()>());
        }
        return block;
    }

    // nullopt unless bytes is exactly one block long.
    static std::optional<RecordTable> tryDecode(std::span<const BYTE> bytes) {
        if (bytes.size() != L.blockSize())
            return std::nullopt;
        return decode(bytes.template first<L.blockSize()>());
    }

    friend bool operator==(const RecordTable&, const RecordTable&) = default;
};

static_assert(sizeof(RecordTableHead<0>) == 1 && sizeof(RecordTableHead<1>) == 1);

template <const RecordTableLayout& L>
bool HasReprogramMagic(const RecordTable<L>& block, const RecordTableLayout& model = L) {
    return std::equal(block.Magic.begin(), block.Magic.end(), model.magic.begin(), model.magic.end(),
                      [](BYTE byte, char expected) { return byte == static_cast<BYTE>(expected); });
}

// Every block gets its model's magic just before it goes to a device.
template <const RecordTableLayout& L>
void SetReprogramMagic(RecordTable<L>& block, const RecordTableLayout& model = L) {
    // A model of another shape never writes past the block's magic.
    const std::size_t size = std::min(model.magic.size(), block.Magic.size());
    std::transform(model.magic.begin(), model.magic.begin() + static_cast<std::ptrdiff_t>(size),
                   block.Magic.begin(), [](char c) { return static_cast<BYTE>(c); });
}

// The magic and no records.
template <const RecordTableLayout& L>
RecordTable<L> EmptyRecordTable(const RecordTableLayout& model = L) {
    RecordTable<L> block;
    SetReprogramMagic(block, model);
    return block;
}

template <const RecordTableLayout& L>
bool HasValidCount(const RecordTable<L>& block) {
    return block.Count <= L.recordCountMax;
}

// The count the edits may use after a load: Count when it is at most the maximum, else 0
// (the block's bytes are kept, but none of its records counts).
template <const RecordTableLayout& L>
WORD AcceptedRecordCount(const RecordTable<L>& block) {
    return HasValidCount(block) ? block.Count : WORD{0};
}

// The first count records; none when count is beyond the block.
template <const RecordTableLayout& L>
std::span<const TableRecord<L>> RecordsInUse(const RecordTable<L>& block, std::size_t count) {
    if (count > L.recordCountMax)
        return {};
    return std::span<const TableRecord<L>>(block.Records).first(count);
}

template <const RecordTableLayout& L>
std::span<const TableRecord<L>> RecordsInUse(const RecordTable<L>& block) {
    return RecordsInUse(block, block.Count);
}

// Whether a record is the key's, by the layout's match rule.
template <const RecordTableLayout& L>
bool RecordMatches(const KeyBitmapOf<L.keySize>& recordKeys, const KeyBitmapOf<L.keySize>& keys) {
    if constexpr (L.match == RecordMatch::KeyWithoutFnLayer) {
        for (std::size_t i = 0; i < L.keySize; ++i) {
            const BYTE ignored = i == L.fnLayerByte ? L.fnLayerMask : BYTE{0};
            if ((recordKeys[i] & ~ignored) != (keys[i] & ~ignored))
                return false;
        }
        return true;
    } else {
        return recordKeys == keys;
    }
}

template <const RecordTableLayout& L>
bool RecordMatches(const TableRecord<L>& record, const TableEntry<L>& entry) {
    return RecordMatches<L>(record.SourceKeys, entry.SourceKeys);
}

// Stores entry as its key's record: over the first matching record among the first count,
// else into slot count, after which count and the block's Count are one more. An edit writes
// the source keys and model.editedTargetSize target bytes; the rest of the record stays.
// A refused edit changes nothing.
template <const RecordTableLayout& L>
RecordEdit AddOrReplaceRecord(RecordTable<L>& block, WORD& count, const TableEntry<L>& entry,
                              const RecordTableLayout& model = L) {
    if (count > L.recordCountMax)
        return RecordEdit::Damaged;
    const std::size_t edited = std::min(model.editedTargetSize, L.targetSize);
    const auto store = [&](TableRecord<L>& record) {
        record.SourceKeys = entry.SourceKeys;
        std::copy_n(entry.Target.begin(), edited, record.Target.begin());
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (RecordMatches<L>(block.Records[i].SourceKeys, entry.SourceKeys)) {
            store(block.Records[i]);
            return RecordEdit::Replaced;
        }
    }
    if (count == L.recordCountMax)
        return RecordEdit::Full;
    store(block.Records[count]);
    count = static_cast<WORD>(count + 1);
    block.Count = count;
    return RecordEdit::Appended;
}

// Drops every record among the first count that is the key's; the others keep their order
// and reserved bytes, and every slot after them is zero. Nothing happens when count is 0.
template <const RecordTableLayout& L>
RecordEdit RemoveRecord(RecordTable<L>& block, WORD& count, const KeyBitmapOf<L.keySize>& sourceKeys) {
    if (count > L.recordCountMax)
        return RecordEdit::Damaged;
    if (count == 0)
        return RecordEdit::NothingFound;
    std::array<TableRecord<L>, L.recordCountMax> kept{};
    std::size_t keptCount = 0;
    for (const TableRecord<L>& record : RecordsInUse(block, count)) {
        if (!RecordMatches<L>(record.SourceKeys, sourceKeys))
            kept[keptCount++] = record;
    }
    const bool removed = keptCount < count;
    block.Records = kept;
    count = static_cast<WORD>(keptCount);
    block.Count = count;
    return removed ? RecordEdit::Removed : RecordEdit::NothingFound;
}

template <const RecordTableLayout& L>
RecordEdit RemoveRecord(RecordTable<L>& block, WORD& count, const TableEntry<L>& entry) {
    return RemoveRecord(block, count, entry.SourceKeys);
}

// The block's bytes as its data file holds them (the file rule's magic and count).
template <const RecordTableLayout& L>
typename RecordTable<L>::Image RecordFileImage(const RecordTable<L>& block,
                                               const RecordTableLayout& model = L) {
    RecordTable<L> stored = block;
    if (L.file.magicStamped)
        SetReprogramMagic(stored, model);
    if (L.file.countAccepted)
        stored.Count = AcceptedRecordCount(block);
    return stored.encode();
}

// What makes a block unfit to be taken whole, as its data file would be; nullopt for one
// that is taken.
template <const RecordTableLayout& L>
std::optional<RecordFileProblem> CheckReprogramBlock(const RecordTable<L>& block) {
    const auto image = block.encode();
    const auto checked = CheckRecordFile(L, image, QString());
    return checked ? std::nullopt : std::optional(*checked.detail());
}

// A file's bytes as a block, when the file rule takes them; fileName goes into the message.
template <const RecordTableLayout& L>
RecordFileResult<RecordTable<L>> ParseRecordFile(std::span<const BYTE> bytes, const QString& fileName) {
    const auto image = CheckRecordFile(L, bytes, fileName);
    if (!image)
        return RecordFileResult<RecordTable<L>>(image.failure());
    return RecordTable<L>::decode(image.value().template first<L.blockSize()>());
}

template <const RecordTableLayout& L>
RecordFileResult<RecordTable<L>> ReadRecordFile(const QString& path) {
    const auto read = ReadRecordFileBytes(L, path);
    if (!read)
        return RecordFileResult<RecordTable<L>>(read.failure());
    const QByteArray& content = read.value();
    return ParseRecordFile<L>(std::span<const BYTE>(reinterpret_cast<const BYTE*>(content.constData()),
                                                    static_cast<std::size_t>(content.size())),
                              RecordFileName(path));
}

template <const RecordTableLayout& L>
RecordFileResult<> WriteRecordFile(const QString& path, const RecordTable<L>& block,
                                   const RecordTableLayout& model = L) {
    const auto image = RecordFileImage(block, model);
    return WriteRecordFileBytes(L, path, image);
}

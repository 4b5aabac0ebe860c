#pragma once
// Reading and editing, in place, a TIFF structure that lives inside other
// data: the EXIF block of a JPEG's APP1 segment, the Multi-Picture index of
// its APP2 segment. Nothing already in the block moves: a value changes where
// it lies, and what is new (an IFD, its values) goes after everything the
// block uses, so every offset the block holds (maker notes included) stays
// true.
#include <QByteArray>

#include <optional>
#include <utility>
#include <vector>

namespace plat {

class TiffBlock {
public:
    // The TIFF header starts at data[start]; the block is `length` bytes long.
    TiffBlock(QByteArray& data, qsizetype start, qsizetype length);

    // A TIFF header ("II" or "MM", then 42) inside the data.
    bool valid() const { return valid_; }
    bool bigEndian() const { return bigEndian_; }
    // Where an offset of the block lies in the data.
    qsizetype absolute(qsizetype offset) const { return start_ + offset; }
    qsizetype length() const { return length_; }

    // Numbers in the block's byte order; nothing outside the block.
    std::optional<quint32> u16(qsizetype offset) const;
    std::optional<quint32> u32(qsizetype offset) const;
    // Writes are ignored outside the block.
    void put16(qsizetype offset, quint16 value);
    void put32(qsizetype offset, quint32 value);
    // The same numbers as bytes in the block's order.
    QByteArray bytes16(quint16 value) const;
    QByteArray bytes32(quint32 value) const;

    struct Entry {
        quint16 type;
        quint32 count;
        qsizetype value; // offset of the 4-byte value field
    };
    using Entries = std::vector<std::pair<quint16, Entry>>;
    // The entries (tag, entry) of the IFD at offset, and the offset of the
    // next IFD (0 = none). False when the IFD does not lie inside the block.
    bool readIfd(qsizetype offset, Entries* entries, quint32* next) const;
    // A SHORT, LONG or SLONG entry of count 1: its value (a negative SLONG gives nothing).
    std::optional<quint32> number(const Entry& entry) const;
    // Sets a SHORT, LONG or SLONG entry of count 1 (a value its type cannot hold is left out).
    void putNumber(const Entry& entry, quint32 value);

    // Where an entry's value lies when its 4-byte field cannot hold it (the
    // field then holds the value's offset); nothing for a value kept in the
    // field. A type TIFF does not define counts as bytes.
    struct Span {
        qsizetype offset;
        qint64 size;
    };
    std::optional<Span> outOfLineValue(const Entry& entry) const;

    // ---- The EXIF layout -------------------------------------------------

    struct Ifd {
        qsizetype offset = -1; // -1: the block has none
        Entries entries;
        quint32 next = 0;
        bool found() const { return offset >= 0; }
        qint64 size() const { return 2 + qint64(entries.size()) * 12 + 4; }
        qsizetype nextLink() const { return offset + 2 + qsizetype(entries.size()) * 12; }
        std::optional<Entry> find(quint16 tag) const;
    };

    // The directory a span of the block belongs to.
    enum class Directory { Header, Ifd0, Exif, Gps, Interop, Ifd1, Later };

    // Bytes of the block that something uses: the header, an IFD (tag 0), the
    // value of one of its entries (a maker note counted whole), the
    // thumbnail IFD1 points at.
    struct Use {
        Span span;
        Directory directory;
        quint16 tag;
    };

    struct ExifLayout {
        // Every IFD the block links (IFD0 and the chain after it, the Exif,
        // GPS and Interop IFDs) and every value their entries point at lie
        // inside the block, and no IFD is reached twice. Only a whole layout
        // may be written into: anything else could overwrite what a reader
        // still finds there.
        bool whole = false;
        Ifd ifd0, exif, gps, interop, ifd1;
        std::vector<Use> uses;
        // IFD1's JPEG thumbnail, where it lies inside the block (-1: none).
        qsizetype thumbnailStart = -1;
        qsizetype thumbnailLength = 0;
        // Where the last IFD or value ends, the thumbnail not counted.
        qint64 usedEnd() const;
    };
    // Walks the block as EXIF lays it out. What could be read is given also
    // when the layout is not whole.
    ExifLayout walkExif() const;

    // ---- Writing new directories -----------------------------------------

    // A new entry: `value` holds count values of its type in the block's
    // byte order.
    struct NewEntry {
        quint16 tag;
        quint16 type;
        quint32 count;
        QByteArray value;
    };
    // The bytes of an IFD that starts at `offset`: its entries in ascending
    // tag order, then each value that does not fit its entry's field, each on
    // an even offset. `next` is the link to the following IFD.
    QByteArray ifdBytes(std::vector<NewEntry> entries, qsizetype offset, quint32 next) const;
    // A copy of `ifd`, to lie anywhere: the same entries (their values stay
    // where they are), with `added` put in tag order in place of any entry of
    // its tag (its value must fit the field) and the entry of tag `removed`
    // left out; the same link to the next IFD.
    QByteArray ifdCopyBytes(const Ifd& ifd, const std::optional<NewEntry>& added,
                            std::optional<quint16> removed = std::nullopt) const;
    // Takes the entry of `tag` out of the IFD where it lies: the entries after
    // it move down one place, the count drops by one, the link follows them,
    // and the 12 bytes freed at the IFD's end become zeros. Nothing else moves.
    void removeEntryInPlace(const Ifd& ifd, quint16 tag);

    // The first even offset from which the block holds nothing a reader
    // needs: after every span of `kept`, and only zeros or bytes of `freed`
    // from there to the block's end. The block's length rounded up to even
    // when no such place lies inside it.
    qsizetype freeTail(const std::vector<Span>& kept, const std::vector<Span>& freed) const;
    // Writes `bytes` at `offset` (not before the header), the block growing
    // where they reach past its end (the data after it moves up; a gap is
    // filled with zeros).
    void place(qsizetype offset, const QByteArray& bytes);
    // Zeros every byte of `spans` that lies in no span of `kept`.
    void zeroOutside(const std::vector<Span>& spans, const std::vector<Span>& kept);

private:
    QByteArray& data_;
    qsizetype start_;
    qsizetype length_;
    bool bigEndian_ = false;
    bool valid_ = false;
};

// Sizes of the TIFF types in bytes (1 for a type TIFF does not define).
qint64 tiffTypeSize(quint16 type);

} // namespace plat

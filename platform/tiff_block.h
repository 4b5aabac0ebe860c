#pragma once
// Reading and patching, in place, a TIFF structure that lives inside other
// data: the EXIF block of a JPEG's APP1 segment, the Multi-Picture index of
// its APP2 segment. Values change, nothing moves, so every offset the block
// holds (maker notes included) stays true.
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
    // Where an offset of the block lies in the data.
    qsizetype absolute(qsizetype offset) const { return start_ + offset; }
    qsizetype length() const { return length_; }

    // Numbers in the block's byte order; nothing outside the block.
    std::optional<quint32> u16(qsizetype offset) const;
    std::optional<quint32> u32(qsizetype offset) const;
    // Writes are ignored outside the block.
    void put16(qsizetype offset, quint16 value);
    void put32(qsizetype offset, quint32 value);

    struct Entry {
        quint16 type;
        quint32 count;
        qsizetype value; // offset of the 4-byte value field
    };
    using Entries = std::vector<std::pair<quint16, Entry>>;
    // The entries (tag, entry) of the IFD at offset, and the offset of the
    // next IFD (0 = none). False when the IFD does not lie inside the block.
    bool readIfd(qsizetype offset, Entries* entries, quint32* next) const;
    // A SHORT or LONG entry of count 1: its value.
    std::optional<quint32> number(const Entry& entry) const;
    // Sets a SHORT or LONG entry of count 1 (a value a SHORT cannot hold is left out).
    void putNumber(const Entry& entry, quint32 value);

    // Where an entry's value lies when its 4-byte field cannot hold it (the
    // field then holds the value's offset); nothing for a value kept in the
    // field. A type TIFF does not define counts as bytes.
    struct Span {
        qsizetype offset;
        qint64 size;
    };
    std::optional<Span> outOfLineValue(const Entry& entry) const;

private:
    QByteArray& data_;
    qsizetype start_;
    qsizetype length_;
    bool bigEndian_ = false;
    bool valid_ = false;
};

} // namespace plat

#include "platform/tiff_block.h"

namespace plat {

namespace {

constexpr quint16 kTypeShort = 3;
constexpr quint16 kTypeLong = 4;

} // namespace

TiffBlock::TiffBlock(QByteArray& data, qsizetype start, qsizetype length)
    : data_(data), start_(start), length_(length)
{
    if (start_ < 0 || length_ < 8 || start_ + length_ > data_.size()) {
        length_ = 0;
        return;
    }
    const char a = data_.constData()[start_], b = data_.constData()[start_ + 1];
    bigEndian_ = (a == 'M' && b == 'M');
    valid_ = (a == b && (a == 'M' || a == 'I')) && u16(2).value_or(0) == 42;
}

std::optional<quint32> TiffBlock::u16(qsizetype offset) const
{
    if (offset < 0 || offset + 2 > length_)
        return std::nullopt;
    // Through constData: the non-const operator[] would copy data shared with another array.
    const char* at = data_.constData() + start_ + offset;
    const quint32 b0 = uchar(at[0]), b1 = uchar(at[1]);
    return bigEndian_ ? (b0 << 8 | b1) : (b1 << 8 | b0);
}

std::optional<quint32> TiffBlock::u32(qsizetype offset) const
{
    const auto hi = u16(bigEndian_ ? offset : offset + 2);
    const auto lo = u16(bigEndian_ ? offset + 2 : offset);
    if (!hi || !lo)
        return std::nullopt;
    return (*hi << 16) | *lo;
}

void TiffBlock::put16(qsizetype offset, quint16 v)
{
    if (offset < 0 || offset + 2 > length_)
        return;
    data_[start_ + offset + (bigEndian_ ? 0 : 1)] = char(v >> 8);
    data_[start_ + offset + (bigEndian_ ? 1 : 0)] = char(v & 0xFF);
}

void TiffBlock::put32(qsizetype offset, quint32 v)
{
    if (offset < 0 || offset + 4 > length_)
        return;
    put16(offset + (bigEndian_ ? 0 : 2), quint16(v >> 16));
    put16(offset + (bigEndian_ ? 2 : 0), quint16(v & 0xFFFF));
}

bool TiffBlock::readIfd(qsizetype offset, Entries* entries, quint32* next) const
{
    const auto count = u16(offset);
    if (!count || offset + 2 + qsizetype(*count) * 12 + 4 > length_)
        return false;
    for (quint32 i = 0; i < *count; ++i) {
        const qsizetype e = offset + 2 + qsizetype(i) * 12;
        entries->push_back({quint16(*u16(e)), {quint16(*u16(e + 2)), *u32(e + 4), e + 8}});
    }
    *next = *u32(offset + 2 + qsizetype(*count) * 12);
    return true;
}

std::optional<quint32> TiffBlock::number(const Entry& e) const
{
    if (e.count != 1)
        return std::nullopt;
    if (e.type == kTypeLong)
        return u32(e.value);
    if (e.type == kTypeShort)
        return u16(e.value);
    return std::nullopt;
}

void TiffBlock::putNumber(const Entry& e, quint32 value)
{
    if (e.count != 1)
        return;
    if (e.type == kTypeLong)
        put32(e.value, value);
    else if (e.type == kTypeShort && value <= 0xFFFF)
        put16(e.value, quint16(value));
}

std::optional<TiffBlock::Span> TiffBlock::outOfLineValue(const Entry& e) const
{
    qint64 unit = 1;
    switch (e.type) {
    case 3: case 8: unit = 2; break;                   // SHORT, SSHORT
    case 4: case 9: case 11: case 13: unit = 4; break; // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: unit = 8; break;         // RATIONAL, SRATIONAL, DOUBLE
    default: break;
    }
    const qint64 size = unit * qint64(e.count);
    if (size <= 4)
        return std::nullopt;
    const auto offset = u32(e.value);
    if (!offset)
        return std::nullopt;
    return Span{qsizetype(*offset), size};
}

} // namespace plat

#include "platform/metadata/internal/iim.h"

#include "platform/metadata/internal/text_codec.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>

namespace meta::internal {
namespace {

constexpr unsigned char kTagMarker = 0x1C;
constexpr int kEnvelope = 1;
constexpr int kApplication = 2;
constexpr int kCharacterSet = 90;
constexpr int kRecordVersion = 0;
const QByteArray kUtf8Mark("\x1B%G");
// RecordVersion 4, the version of the model this block follows.
const QByteArray kRecordVersionValue("\x00\x04", 2);

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// A record 2 dataset that the model defines as text (dates, times, numbers
// and binary previews are not; neither is a dataset the model does not know).
bool isKnownText(int number)
{
    const auto dataset = uint16_t(number);
    const auto record = uint16_t(kApplication);
    return Exiv2::IptcDataSets::dataSetType(dataset, record) == Exiv2::string
        && !Exiv2::IptcDataSets::dataSetName(dataset, record).starts_with("0x");
}

// Index of the first dataset a new (record, number) must stand in front of,
// so that a block in order stays in order; items.size() when none.
std::size_t placeFor(const std::vector<IimItem>& items, int record, int number)
{
    std::size_t afterLast = 0; // just after the last dataset of this record or a lower one
    for (std::size_t i = 0; i < items.size(); ++i) {
        const IimItem& item = items[i];
        if (!item.isDataset())
            continue;
        if (item.record > record || (item.record == record && item.number > number))
            return i;
        afterLast = i + 1;
    }
    return afterLast;
}

std::size_t firstOf(const std::vector<IimItem>& items, int record, int number)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].record == record && items[i].number == number)
            return i;
    return items.size();
}

} // namespace

std::vector<IimItem> parseIim(const QByteArray& block)
{
    std::vector<IimItem> items;
    const auto* data = reinterpret_cast<const unsigned char*>(block.constData());
    const qsizetype size = block.size();
    qsizetype loose = 0; // start of bytes not yet given to an item
    qsizetype at = 0;
    const auto keepLoose = [&](qsizetype upTo) {
        if (upTo > loose)
            items.push_back(IimItem{-1, -1, block.mid(loose, upTo - loose), 0});
        loose = upTo;
    };
    while (at < size) {
        if (data[at] != kTagMarker) {
            ++at;
            continue;
        }
        if (size - at < 5)
            break;
        qsizetype header = 5;
        quint64 length = quint64(data[at + 3]) << 8 | data[at + 4];
        if (length & 0x8000) {
            // Extended: the low bits count the bytes of the length that follow.
            const qsizetype lengthBytes = qsizetype(length & 0x7FFF);
            if (lengthBytes > 4 || size - at - 5 < lengthBytes)
                break;
            length = 0;
            for (qsizetype i = 0; i < lengthBytes; ++i)
                length = length << 8 | data[at + 5 + i];
            header += lengthBytes;
        }
        if (length > quint64(size - at - header))
            break;
        keepLoose(at);
        const qsizetype end = at + header + qsizetype(length);
        items.push_back(IimItem{data[at + 1], data[at + 2], block.mid(at, end - at), header});
        loose = end;
        at = end;
    }
    keepLoose(size);
    return items;
}

QByteArray joinIim(const std::vector<IimItem>& items)
{
    QByteArray block;
    for (const IimItem& item : items)
        block += item.bytes;
    return block;
}

IimItem iimDataset(int record, int number, const QByteArray& value)
{
    QByteArray bytes;
    bytes.reserve(value.size() + 9);
    bytes += char(kTagMarker);
    bytes += char(record);
    bytes += char(number);
    const quint64 length = quint64(value.size());
    if (length < 0x8000) {
        bytes += char(length >> 8);
        bytes += char(length & 0xFF);
    } else {
        bytes += char(0x80);
        bytes += char(4);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((length >> shift) & 0xFF);
    }
    const qsizetype valueStart = bytes.size();
    bytes += value;
    return IimItem{record, number, bytes, valueStart};
}

QByteArray editedIim(const QByteArray& block, const IptcValues& changes)
{
    std::vector<IimItem> items = parseIim(block);

    const std::size_t mark = firstOf(items, kEnvelope, kCharacterSet);
    const bool markedUtf8 = mark < items.size() && items[mark].value() == kUtf8Mark;
    bool anyRecord2 = false;
    for (const IimItem& item : items)
        anyRecord2 = anyRecord2 || item.record == kApplication;
    bool nonAsciiWritten = false;
    bool anyWritten = false;
    for (const QStringList& values : changes)
        for (const QString& value : values) {
            anyWritten = anyWritten || !value.isEmpty();
            nonAsciiWritten = nonAsciiWritten || !isAscii(value.toUtf8());
        }

    if (!anyRecord2 && anyWritten)
        items.insert(items.begin() + std::ptrdiff_t(placeFor(items, kApplication, kRecordVersion)),
                     iimDataset(kApplication, kRecordVersion, kRecordVersionValue));

    // Lowest numbers first, so that several new datasets keep their order too.
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        const int number = it.key();
        std::vector<IimItem> fresh;
        for (const QString& value : it.value())
            if (!value.isEmpty())
                fresh.push_back(iimDataset(kApplication, number, value.toUtf8()));
        std::size_t at = firstOf(items, kApplication, number);
        if (at == items.size())
            at = placeFor(items, kApplication, number);
        std::erase_if(items, [&](const IimItem& item) { return item.record == kApplication && item.number == number; });
        items.insert(items.begin() + std::ptrdiff_t(at), fresh.begin(), fresh.end());
    }

    // A text that is not ASCII needs the UTF-8 mark; the texts that stay are
    // then converted from their older code page so that they read the same.
    if (nonAsciiWritten && !markedUtf8) {
        const std::size_t old = firstOf(items, kEnvelope, kCharacterSet);
        if (old < items.size())
            items[old] = iimDataset(kEnvelope, kCharacterSet, kUtf8Mark);
        else
            items.insert(items.begin() + std::ptrdiff_t(placeFor(items, kEnvelope, kCharacterSet)),
                         iimDataset(kEnvelope, kCharacterSet, kUtf8Mark));
        for (IimItem& item : items) {
            if (item.record != kApplication || changes.contains(item.number) || !isKnownText(item.number))
                continue;
            const QByteArray value = item.value();
            if (isAscii(value))
                continue;
            const QByteArray utf8 = decodeLegacyText(value).toUtf8();
            if (utf8 != value)
                item = iimDataset(kApplication, item.number, utf8);
        }
    }
    return joinIim(items);
}

} // namespace meta::internal

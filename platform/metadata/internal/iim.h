#pragma once
// The IPTC block itself (the Information Interchange Model): a run of
// datasets, each a 0x1C tag marker, its record, its number, its length and
// its value. The engine edits the block dataset by dataset so that what it
// was not asked to change keeps its bytes and its place: rebuilding the block
// from a library's reading of it rewrites dates, times, malformed datasets
// and code pages the user never touched.
#include "platform/metadata/iptc.h"

#include <QByteArray>

#include <vector>

namespace meta::internal {

// One dataset as it lies in the block, or bytes between datasets that hold
// none (padding, a dataset cut short): those are kept as they are.
struct IimItem {
    int record = -1; // -1: bytes that are no dataset
    int number = -1;
    QByteArray bytes;         // the whole dataset: marker, record, number, length, value
    qsizetype valueStart = 0; // where its value starts in bytes

    bool isDataset() const { return record >= 0; }
    QByteArray value() const { return bytes.mid(valueStart); }
};

// The block's items in order; joined again they give the block back byte for
// byte. Like the readers, bytes before a tag marker are skipped over (and kept),
// and a dataset whose length runs past the end ends the datasets.
std::vector<IimItem> parseIim(const QByteArray& block);
QByteArray joinIim(const std::vector<IimItem>& items);

// A dataset holding value; one longer than 32767 bytes gets an extended
// length of four bytes.
IimItem iimDataset(int record, int number, const QByteArray& value);

// The block with every record 2 dataset named in `changes` replaced by that
// key's values (empty texts are not written, an empty list removes the
// dataset). The new values stand where the first old one stood; a dataset
// new to the block goes before the first record 2 dataset of a higher
// number, and a record 2 new to the block starts with its RecordVersion.
// Values are written as UTF-8; where one is not ASCII and the block is not
// marked UTF-8 yet, dataset 1:90 is set to ESC % G and the untouched record 2
// texts are converted from their older code page to UTF-8 so that they read
// the same. Every other byte stays as it was. `changes` must have passed
// checkIptc.
QByteArray editedIim(const QByteArray& block, const IptcValues& changes);

} // namespace meta::internal

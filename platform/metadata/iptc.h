#pragma once
// IPTC texts (record 2 of the IPTC Information Interchange Model): read,
// replaced and erased. Texts are written as UTF-8; a text that is not ASCII
// needs the block marked so (dataset 1:90 set to ESC % G). Older files
// without that mark are read as UTF-8 when the bytes are valid UTF-8 and as
// Windows-1252/Latin-1 otherwise, so nothing is ever turned into replacement
// characters; where a write has to add the mark, it converts the texts it
// does not change to UTF-8 along with it, so that they read the same.
//
// In a JPEG a write changes the datasets it is given and nothing else: the
// other datasets, the other Photoshop resources and every other segment keep
// their bytes (the Photoshop digest of the block follows where it matched).
#include "platform/metadata/result.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace meta {

// Record 2 datasets the photo tools use.
namespace iptc {
inline constexpr int ObjectName = 5;        // title
inline constexpr int Keywords = 25;         // repeatable
inline constexpr int ByLine = 80;           // creator / author (repeatable)
inline constexpr int ByLineTitle = 85;      // creator's job title (repeatable)
inline constexpr int City = 90;
inline constexpr int ProvinceState = 95;
inline constexpr int CountryName = 101;
inline constexpr int CopyrightNotice = 116;
inline constexpr int Caption = 120;         // description
} // namespace iptc

// Record 2 dataset number -> its values in file order.
using IptcValues = QMap<int, QStringList>;

// The longest value a dataset may hold, in bytes of UTF-8.
inline constexpr qsizetype kLongestIptcValue = 32767;

// Every record 2 dataset of the photo but the record's version number. An
// empty map when it has no IPTC block; nothing when the file is missing,
// unreadable or damaged.
std::optional<IptcValues> readIptc(const QString& path);

// All values of one dataset (several for repeated keywords); empty when the
// dataset is absent or the file cannot be read.
QStringList readIptcDataset(const QString& path, int dataset);

// Replaces, in one rewrite of the file, every old dataset of each key in
// `changes` by that key's values, where the first of them stood (empty texts
// are not written; an empty list erases the dataset); a dataset new to the
// photo goes in number order. Other datasets stay. Where the file's XMP
// already holds the matching property (dc:title, dc:description, dc:subject,
// dc:creator, dc:rights, photoshop:City ...), it is updated the same way, so
// that programs preferring XMP show the new texts. Where the photo's
// Photoshop digest was current (it is made to match the new block), readers
// trust the XMP alone: a mirror its packet lacks is then added too, so that
// the typed text is not hidden from them. BadValue for a dataset
// that is not a record 2 text, several values for a dataset that cannot
// repeat, a value longer than 32767 bytes in UTF-8, or (JPEG) an XMP packet
// that would outgrow its segment; Damaged for a photo whose metadata cannot
// be read. JPEG, TIFF and PNG only.
WriteResult writeIptc(const QString& path, const IptcValues& changes);

// The same for one dataset.
WriteResult writeIptc(const QString& path, int dataset, const QStringList& values);

// What writeIptc would refuse in `changes` before it touches any file (a
// dataset that is no text, repeats it may not, a value longer than
// kLongestIptcValue bytes in UTF-8): Ok or BadValue, with the dataset in the
// message. Lets a batch refuse at once instead of failing on every photo.
WriteResult checkIptc(const IptcValues& changes);

// Removes every value of the dataset (and its XMP counterpart, where present).
WriteResult eraseIptc(const QString& path, int dataset);

} // namespace meta

#pragma once
// The nine IPTC texts the metadata editor shows, and how they are read from
// and written into a photo. Everything goes through the metadata engine:
// texts are written as UTF-8 (marked so where one is not ASCII), older
// Latin-1 texts are read as such, and every write replaces the file
// atomically.
#include "platform/metadata/iptc.h"
#include "platform/metadata/result.h"

#include <QString>

#include <array>
#include <optional>

namespace iptc_editor {

// The fields in the order the editor writes them.
enum Field { Caption, Title, Creator, JobTitle, Copyright, Keywords, City, Province, Country, FieldCount };

struct FieldSpec {
    const char* control; // the editor's widget
    int dataset;         // record 2 dataset
    int maxLength;       // characters the user may type
};

inline constexpr std::array<FieldSpec, FieldCount> kFields = {{
    {"Memo1", meta::iptc::Caption, 2000},
    {"Edit1", meta::iptc::ObjectName, 64},
    {"Edit5", meta::iptc::ByLine, 32},
    {"Edit6", meta::iptc::ByLineTitle, 32},
    {"Memo4", meta::iptc::CopyrightNotice, 128},
    {"Memo3", meta::iptc::Keywords, 1600},
    {"Edit8", meta::iptc::City, 32},
    {"Edit10", meta::iptc::ProvinceState, 32},
    {"Edit11", meta::iptc::CountryName, 64},
}};

using FieldTexts = std::array<QString, FieldCount>;
// Each field's datasets as the photo stores them, in file order (other
// programs often write one keyword or one creator per dataset).
using FieldValues = std::array<QStringList, FieldCount>;

// Values of a dataset stored several times (keywords one per dataset, as
// most programs write them) are shown joined by this.
inline constexpr char kJoin[] = ", ";

// The nine fields' datasets of a photo; empty lists for datasets it lacks.
// Nothing when its metadata cannot be read (missing, not a picture, damaged).
std::optional<FieldValues> readFieldValues(const QString& path);
// The texts the editor shows for them.
FieldTexts textsOf(const FieldValues& values);
// readFieldValues, as texts.
std::optional<FieldTexts> readFields(const QString& path);

// What the editor writes. A field the user typed in becomes one dataset
// holding the whole text (keywords too, commas and line breaks included; an
// empty field removes its dataset). A field the user left as it was loaded
// from `source` keeps that photo's datasets exactly as they are (values and
// order); other photos get the same values (apply-to-all).
struct FieldEdit {
    FieldTexts texts;
    std::array<bool, FieldCount> typed{};
    QString source;
    FieldValues sourceValues;

    // Every field typed: the texts as they are, for any photo.
    static FieldEdit allTyped(const FieldTexts& texts);
    // The fields now showing `now`, loaded from `source` (whose datasets were
    // `values`, shown as `shown`): a field whose text differs was typed in.
    static FieldEdit fromFields(const FieldTexts& now, const FieldTexts& shown, const QString& source,
                                const FieldValues& values);
};

// The datasets the edit changes in the photo at `path`; a field left as it
// was in `path` itself is not among them, so its datasets stay untouched.
// Without a source (the photo shown could not be read) no photo gets the
// fields left alone: there is nothing to carry.
meta::IptcValues changesFor(const FieldEdit& edit, const QString& path);

// Refuses, before any file is touched, typed texts no photo can hold:
// BadValue with the field's widget name in the message.
meta::WriteResult checkFields(const FieldTexts& texts);
meta::WriteResult checkFields(const FieldEdit& edit);

// Writes the edit into a JPEG photo in one atomic rewrite; every other
// dataset, tag, the colour profile and the pixels stay. UnsupportedFormat for
// anything but a JPEG file (an empty file too); RefusedReadOnly for a photo
// without write permission (even for root); RefusedLink for a link to a photo
// in another folder; BadValue for texts that pass checkFields but would make
// the photo's XMP packet outgrow its segment.
meta::WriteResult writeFields(const QString& path, const FieldEdit& edit);
// Every field as typed.
meta::WriteResult writeFields(const QString& path, const FieldTexts& texts);

} // namespace iptc_editor

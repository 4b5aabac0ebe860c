#pragma once
// The nine IPTC texts the metadata editor shows, and how they are read from
// and written into a photo. Everything goes through the metadata engine:
// texts are written as UTF-8 with the UTF-8 mark, older Latin-1 texts are
// read as such, and every write replaces the file atomically.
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

// Values of a dataset stored several times (keywords one per dataset, as
// most programs write them) are shown joined by this.
inline constexpr char kJoin[] = ", ";

// The nine texts of a photo; empty texts for datasets it lacks. Nothing when
// its metadata cannot be read (missing, not a picture, damaged).
std::optional<FieldTexts> readFields(const QString& path);

// The datasets the texts stand for: each field is one dataset holding the
// whole text (keywords too, commas and line breaks included); an empty field
// removes its dataset.
meta::IptcValues changesOf(const FieldTexts& texts);

// Refuses, before any file is touched, texts no photo can hold: BadValue
// with the field's widget name in the message.
meta::WriteResult checkFields(const FieldTexts& texts);

// Writes the nine texts into a JPEG photo in one atomic rewrite; every other
// dataset, tag, the colour profile and the pixels stay. UnsupportedFormat for
// anything but a JPEG file; RefusedReadOnly for a photo without write
// permission (even for root).
meta::WriteResult writeFields(const QString& path, const FieldTexts& texts);

} // namespace iptc_editor

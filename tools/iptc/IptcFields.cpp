/*
 * Converts between a photo's record-2 datasets and the editor's nine texts, and builds and checks
 * what is written back. readFieldValues picks each field's dataset list out of meta::readIptc,
 * textsOf joins every list into one text, and readFields chains the two. A FieldEdit marks which
 * fields differ from the texts shown; changesFor turns it into the dataset map for one photo, and
 * writeFields checks the typed texts, takes JPEG files only and hands that map to meta::writeIptc.
 */
#include "tools/iptc/IptcFields.h"

#include "platform/file_kinds.h"

#include <QFile>

namespace iptc_editor {

std::optional<FieldValues> readFieldValues(const QString& path)
{
    const std::optional<meta::IptcValues> values = meta::readIptc(path);
    if (!values)
        return std::nullopt;
    FieldValues fields;
    for (int f = 0; f < FieldCount; ++f)
        fields[std::size_t(f)] = values->value(kFields[std::size_t(f)].dataset);
    return fields;
}

FieldTexts textsOf(const FieldValues& values)
{
    FieldTexts texts;
    for (int f = 0; f < FieldCount; ++f)
        texts[std::size_t(f)] = values[std::size_t(f)].join(QLatin1String(kJoin));
    return texts;
}

std::optional<FieldTexts> readFields(const QString& path)
{
    const std::optional<FieldValues> values = readFieldValues(path);
    if (!values)
        return std::nullopt;
    return textsOf(*values);
}

FieldEdit FieldEdit::allTyped(const FieldTexts& texts)
{
    FieldEdit edit;
    edit.texts = texts;
    edit.typed.fill(true);
    return edit;
}

FieldEdit FieldEdit::fromFields(const FieldTexts& now, const FieldTexts& shown, const QString& source,
                                const FieldValues& values)
{
    FieldEdit edit;
    edit.texts = now;
    edit.source = source;
    edit.sourceValues = values;
    for (int f = 0; f < FieldCount; ++f)
        edit.typed[std::size_t(f)] = now[std::size_t(f)] != shown[std::size_t(f)];
    return edit;
}

meta::IptcValues changesFor(const FieldEdit& edit, const QString& path)
{
    meta::IptcValues changes;
    for (int f = 0; f < FieldCount; ++f) {
        const int dataset = kFields[std::size_t(f)].dataset;
        const QString& text = edit.texts[std::size_t(f)];
        if (edit.typed[std::size_t(f)]) {
            // A typed "sea, sun" becomes one dataset, not two; an empty text gives an empty list.
            changes.insert(dataset, text.isEmpty() ? QStringList() : QStringList{text});
            continue;
        }
        // Its datasets stay as they are: in the photo shown, and in every
        // photo when the one shown could not be read (nothing to carry).
        if (path == edit.source || edit.source.isEmpty())
            continue;
        // Another photo gets the shown photo's datasets as stored, e.g. its two keyword datasets,
        // whatever its own held.
        changes.insert(dataset, edit.sourceValues[std::size_t(f)]);
    }
    return changes;
}

meta::WriteResult checkFields(const FieldTexts& texts)
{
    return checkFields(FieldEdit::allTyped(texts));
}

meta::WriteResult checkFields(const FieldEdit& edit)
{
    for (int f = 0; f < FieldCount; ++f) {
        if (!edit.typed[std::size_t(f)])
            continue;
        const FieldSpec& spec = kFields[std::size_t(f)];
        // Each typed field is checked alone, so the message names the first failing widget in
        // kFields order; untyped fields carry stored values and are not checked.
        const meta::IptcValues one{{spec.dataset, QStringList{edit.texts[std::size_t(f)]}}};
        if (meta::WriteResult checked = meta::checkIptc(one); !checked.ok())
            return {checked.status, QLatin1String(spec.control) + QStringLiteral(": ") + checked.message};
    }
    return {};
}

meta::WriteResult writeFields(const QString& path, const FieldEdit& edit)
{
    // Texts are checked before the path, so a bad text is reported for any file.
    if (meta::WriteResult checked = checkFields(edit); !checked.ok())
        return checked;
    if (!plat::isJpegFile(path)) {
        // Existence is tested only once the path is not a JPEG, telling a missing file from one of
        // another kind.
        if (!QFile::exists(path))
            return {meta::WriteStatus::Missing, QStringLiteral("%1 does not exist").arg(path)};
        return {meta::WriteStatus::UnsupportedFormat, QStringLiteral("%1 is not a JPEG file").arg(path)};
    }
    // The map is built per path because the shown photo omits its untouched fields while other
    // photos receive them.
    return meta::writeIptc(path, changesFor(edit, path));
}

meta::WriteResult writeFields(const QString& path, const FieldTexts& texts)
{
    return writeFields(path, FieldEdit::allTyped(texts));
}

} // namespace iptc_editor

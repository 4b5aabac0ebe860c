#include "tools/iptc/IptcFields.h"

#include "platform/file_kinds.h"

#include <QFile>

namespace iptc_editor {

std::optional<FieldTexts> readFields(const QString& path)
{
    const std::optional<meta::IptcValues> values = meta::readIptc(path);
    if (!values)
        return std::nullopt;
    FieldTexts texts;
    for (int f = 0; f < FieldCount; ++f)
        texts[std::size_t(f)] = values->value(kFields[std::size_t(f)].dataset).join(QLatin1String(kJoin));
    return texts;
}

meta::IptcValues changesOf(const FieldTexts& texts)
{
    meta::IptcValues changes;
    for (int f = 0; f < FieldCount; ++f) {
        const QString& text = texts[std::size_t(f)];
        changes.insert(kFields[std::size_t(f)].dataset, text.isEmpty() ? QStringList() : QStringList{text});
    }
    return changes;
}

meta::WriteResult checkFields(const FieldTexts& texts)
{
    for (int f = 0; f < FieldCount; ++f) {
        const FieldSpec& spec = kFields[std::size_t(f)];
        const meta::IptcValues one{{spec.dataset, QStringList{texts[std::size_t(f)]}}};
        if (meta::WriteResult checked = meta::checkIptc(one); !checked.ok())
            return {checked.status, QLatin1String(spec.control) + QStringLiteral(": ") + checked.message};
    }
    return {};
}

meta::WriteResult writeFields(const QString& path, const FieldTexts& texts)
{
    if (meta::WriteResult checked = checkFields(texts); !checked.ok())
        return checked;
    if (!plat::isJpegFile(path)) {
        if (!QFile::exists(path))
            return {meta::WriteStatus::Missing, QStringLiteral("%1 does not exist").arg(path)};
        return {meta::WriteStatus::UnsupportedFormat, QStringLiteral("%1 is not a JPEG file").arg(path)};
    }
    return meta::writeIptc(path, changesOf(texts));
}

} // namespace iptc_editor

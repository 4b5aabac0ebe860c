#include "platform/thumbgrid/file_type_mask.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace plat {

void FileTypeMask::set(const QString& mask)
{
    text_ = mask;
    extensions_.clear();
    lookup_.clear();
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (QString ext : mask.split(separators, Qt::SkipEmptyParts)) {
        if (ext.startsWith(QLatin1String("*.")))
            ext.remove(0, 2);
        else if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        ext = ext.toLower();
        if (!ext.isEmpty() && !lookup_.contains(ext)) {
            lookup_.insert(ext);
            extensions_.append(ext);
        }
    }
}

bool FileTypeMask::matches(const QString& path) const
{
    if (lookup_.isEmpty())
        return true;
    return lookup_.contains(QFileInfo(path).suffix().toLower());
}

QStringList FileTypeMask::nameFilters() const
{
    QStringList filters;
    for (const QString& ext : extensions_)
        filters.append(QStringLiteral("*.") + ext);
    return filters;
}

} // namespace plat

#pragma once
// Which files a grid shows, by extension ("psd,tif,JPG" or "*.psd;*.tif").
#include <QSet>
#include <QString>
#include <QStringList>

namespace plat {

class FileTypeMask {
public:
    FileTypeMask() = default;
    explicit FileTypeMask(const QString& mask) { set(mask); }

    // Extensions separated by commas or semicolons, with or without "*.";
    // compared without regard to letter case. An empty mask matches all files.
    void set(const QString& mask);
    QString text() const { return text_; }
    bool matches(const QString& path) const;
    // Name filters for QDir ("*.psd", ...), empty for an empty mask.
    QStringList nameFilters() const;

private:
    QString text_;
    QStringList extensions_;  // lower case, in the mask's order
    QSet<QString> lookup_;
};

} // namespace plat

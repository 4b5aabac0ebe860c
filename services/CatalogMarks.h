#pragma once
// In-memory copy of every catalogued photo's colour label and stars, so that
// painting and scrolling the grid never wait for the catalogue database. The
// catalogue service owns the one copy and keeps it in step with its writes;
// everyone else reads it.
#include <QHash>
#include <QString>
#include <QStringList>

struct PhotoMarks {
    QString color = QStringLiteral("NEGRO"); // "NEGRO" = no label, else "COLOR1".."COLOR7"
    int puntos = 0;                          // stars, 0..5
    bool operator==(const PhotoMarks&) const = default;
};

class CatalogMarks {
public:
    // Replaces the copy with the catalogue's rows (one SELECT over IndiceFicheros).
    // False (and the copy left empty, *error telling why) when the catalogue cannot be read.
    bool reloadAll(const QString& catalogPath, QString* error = nullptr);
    // Marks of a photo; defaults for a photo not in the copy.
    PhotoMarks get(const QString& path) const;
    bool contains(const QString& path) const { return marks_.contains(path); }
    void setColor(const QStringList& paths, const QString& color);
    void setPuntos(const QStringList& paths, int puntos);
    void remove(const QString& path);
    void insert(const QString& path, PhotoMarks marks);
    void clear() { marks_.clear(); }
    int size() const { return static_cast<int>(marks_.size()); }

private:
    QHash<QString, PhotoMarks> marks_;
};

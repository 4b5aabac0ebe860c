#pragma once
#include <QString>

// The one way a value enters an SQL statement: as a text literal in single
// quotes with every inner quote doubled, so "O'Brien" is stored as typed.
inline QString SqlText(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

inline QString SqlText(qint64 value) { return SqlText(QString::number(value)); }

#include "geotag/gpx/GpxTime.h"

#include <QDate>

namespace gpx {
namespace {

constexpr qint64 kDay = 86400;
const qint64 kEpochJulianDay = QDate(1970, 1, 1).toJulianDay();

// Reads exactly `count` digits at `at`; -1 when any is not a digit.
int digits(QStringView text, qsizetype at, int count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[at + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool isAt(QStringView text, qsizetype at, char c) { return at < text.size() && text[at] == QLatin1Char(c); }

} // namespace

std::optional<qint64> parseGpxTime(QStringView text)
{
    text = text.trimmed();
    // 0123456789012345678
    // YYYY-MM-DDThh:mm:ss
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || !isAt(text, 4, '-')
        || !isAt(text, 7, '-') || !(isAt(text, 10, 'T') || isAt(text, 10, 't') || isAt(text, 10, ' '))
        || !isAt(text, 13, ':') || !isAt(text, 16, ':'))
        return std::nullopt;
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    qsizetype at = 19;
    if (isAt(text, at, '.') || isAt(text, at, ',')) {
        ++at;
        const qsizetype start = at;
        while (at < text.size() && text[at].isDigit())
            ++at;
        if (at == start)
            return std::nullopt;
    }
    // The zone must be well formed, but it is not applied (see the header).
    if (at == text.size() || ((isAt(text, at, 'Z') || isAt(text, at, 'z')) && at + 1 == text.size())) {
        // UTC or no zone
    } else if (isAt(text, at, '+') || isAt(text, at, '-')) {
        const int oh = digits(text, at + 1, 2);
        int om = 0;
        qsizetype end = at + 3;
        if (isAt(text, end, ':')) {
            om = digits(text, end + 1, 2);
            end += 3;
        } else if (end < text.size()) {
            om = digits(text, end, 2);
            end += 2;
        }
        if (oh < 0 || om < 0 || oh > 23 || om > 59 || end != text.size())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // A leap second reads as the last second of its minute.
    const ClockFields fields{year, month, day, hour, minute, second == 60 ? 59 : second};
    return secondsOf(fields);
}

ClockFields fieldsOf(qint64 seconds)
{
    qint64 days = seconds / kDay;
    qint64 rest = seconds % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    const QDate date = QDate::fromJulianDay(kEpochJulianDay + days);
    return {date.year(), date.month(), date.day(), int(rest / 3600), int(rest / 60 % 60), int(rest % 60)};
}

qint64 secondsOf(const ClockFields& f)
{
    const qint64 days = QDate(f.year, f.month, f.day).toJulianDay() - kEpochJulianDay;
    return days * kDay + f.hour * 3600 + f.minute * 60 + f.second;
}

qint64 secondsOf(const QDateTime& reading)
{
    // The reading is marked UTC (the camera's clock): its fields are the clock's.
    const QDate d = reading.date();
    const QTime t = reading.time();
    return secondsOf(ClockFields{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
}

qint64 timeKey(const ClockFields& f)
{
    return ((((qint64(f.year) * 100 + f.month) * 100 + f.day) * 100 + f.hour) * 100 + f.minute) * 100 + f.second;
}

QString listText(qint64 seconds)
{
    const ClockFields f = fieldsOf(seconds);
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(f.day, 2, 10, QLatin1Char('0'))
        .arg(f.month, 2, 10, QLatin1Char('0'))
        .arg(f.year, 4, 10, QLatin1Char('0'))
        .arg(f.hour, 2, 10, QLatin1Char('0'))
        .arg(f.minute, 2, 10, QLatin1Char('0'))
        .arg(f.second, 2, 10, QLatin1Char('0'));
}

} // namespace gpx

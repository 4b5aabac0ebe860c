#pragma once
// Where a watermark of size `mark` goes on a photo of size `photo`: the nine
// positions of the position grid, each half truncated on its own
// (W/2 - w/2, not (W - w)/2). LEFT and RIGHT sit `margin` pixels above the
// vertical centre; CENTER ignores the margin.
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace watermark {

// "UL", "UP", "UR", "LEFT", "CENTER", "RIGHT", "DL", "DOWN", "DR".
const QStringList& positionCodes();
bool isPositionCode(const QString& code);

// Top-left corner of the watermark box. An unknown code places like CENTER.
QPoint placeWatermark(const QString& code, QSize photo, QSize mark, int margin);

} // namespace watermark

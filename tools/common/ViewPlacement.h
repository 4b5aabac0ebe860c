#pragma once
// Where a zoomed picture sits in its view, the same in every photo view: a
// picture smaller than the view is centred, a larger one may be moved but
// never leaves an empty band at an edge.
#include <QPointF>
#include <QSize>
#include <QSizeF>

#include <algorithm>

// `offset` (the picture's top-left corner in the view, where the user moved
// it) kept to that rule for a picture of `shown` size in a view of `view`.
inline QPointF placedInView(QPointF offset, QSizeF shown, QSize view)
{
    const double w = shown.width(), h = shown.height();
    return QPointF(w <= view.width() ? (view.width() - w) / 2.0 : std::clamp(offset.x(), view.width() - w, 0.0),
                   h <= view.height() ? (view.height() - h) / 2.0 : std::clamp(offset.y(), view.height() - h, 0.0));
}

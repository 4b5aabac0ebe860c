#pragma once
// Small solid-colour pictures: swatch labels and the coloured items of a colour
// box (a combo box whose items each carry a colour beside their text).
#include <QColor>
#include <QString>

class QComboBox;
class QLabel;

namespace plat {

// Fills the label's whole area with the colour inside a one-pixel black frame.
void paintSwatch(QLabel* label, const QColor& color);
// The colour last painted on the label; invalid when it was never painted.
QColor swatchColor(const QLabel* label);

// Appends an item showing a small square of the colour before the text.
void addColorItem(QComboBox* box, const QString& text, const QColor& color);
// Changes the colour of an existing item.
void setItemColor(QComboBox* box, int index, const QColor& color);
// The colour of an item; invalid for an item without one or an index out of range.
QColor itemColor(const QComboBox* box, int index);

} // namespace plat

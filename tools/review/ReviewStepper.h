#pragma once
// Which photo of the grid the review window shows, how the keypad steps
// through the grid and labels the photo, and what its colour bar shows.
// Works only through the tool host, so tests drive it without a window.
#include "services/DbResult.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <qnamespace.h>

class SettingsStore;
class ToolHost;

namespace review {

// What a key does in the review window.
struct KeyCommand {
    enum class Kind { None, Close, Next, Previous, Label };
    Kind kind = Kind::None;
    QString code; // the label code for Label
    bool operator==(const KeyCommand&) const = default;
};

// Esc closes; keypad + and - step; keypad 1..8 give the labels of the user's
// order. Everything else, keypad 9 and * and the main keyboard's digits
// included, does nothing.
KeyCommand keyCommand(int key, Qt::KeyboardModifiers modifiers);

// The label codes in the user's order 1..8: NEGRO, COLOR4, COLOR3, COLOR2,
// COLOR1, COLOR5, COLOR6, COLOR7; empty for any other position.
QString codeAtPosition(int position);

// The colour bar's colour for a label code: the store's colour for
// COLOR1..COLOR7 and 0x333335 for NEGRO (also for an unknown code: the bar
// never keeps another photo's colour).
QColor barColour(const SettingsStore& settings, const QString& code);
// NEGRO on the colour bar.
inline QColor noLabelBarColour() { return QColor(0x33, 0x33, 0x35); }

class ReviewStepper {
public:
    explicit ReviewStepper(ToolHost& host);

    // Starts at grid item `index`; when that is no photo of the grid (nothing
    // selected) at the first photo; with an empty grid at none.
    void start(int index);
    // The photo shown: its grid index (-1 for none) and full path ("" for none).
    int index() const;
    QString path() const;
    // One step with wrap-around at both ends; false (and nothing changes) with an empty grid.
    bool next();
    bool previous();
    // "3 / 120"; "0 / 0" with an empty grid.
    QString positionText() const;
    // The photos worth reading ahead from here: the next, the previous, then
    // the one after next (each once, never the photo shown).
    QStringList neighbours() const;

    // The photo's label as the catalogue holds it ("NEGRO" when it has none).
    QString labelCode() const;
    // Gives the photo shown this label and marks the catalogue unsaved. The
    // first failure is returned; `whichFailed` says 1 for the label, 2 for the flag.
    DbResult label(const QString& code, int* whichFailed = nullptr);

private:
    // index_ kept inside the grid, which may have changed since the last look.
    int clamped() const;

    ToolHost& host_;
    int index_ = -1;
};

} // namespace review

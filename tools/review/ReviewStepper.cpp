/*
 * Keeps one index into the host's photo list and reads the count and paths from the host on every
 * call, so clamped brings a stale index back into range after the list shrinks. next and previous
 * wrap around both ends. The free functions turn keypad keys into commands and label codes. label
 * writes to the catalogue for the path the index names.
 */
#include "tools/review/ReviewStepper.h"

#include "services/CatalogueService.h"
#include "services/LabelCodes.h"
#include "services/SettingsStore.h"
#include "services/ToolHost.h"

#include <algorithm>

namespace review {

KeyCommand keyCommand(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Escape)
        return {KeyCommand::Kind::Close, {}};
    // Apart from Escape, only keypad keys count: plus, minus and digits on the main keyboard give
    // an empty command.
    if (!modifiers.testFlag(Qt::KeypadModifier))
        return {};
    if (key == Qt::Key_Plus)
        return {KeyCommand::Kind::Next, {}};
    if (key == Qt::Key_Minus)
        return {KeyCommand::Kind::Previous, {}};
    // Digit key codes are consecutive, so this gives positions 1 to 8.
    if (key >= Qt::Key_1 && key <= Qt::Key_8)
        return {KeyCommand::Kind::Label, codeAtPosition(key - Qt::Key_0)};
    return {};
}

QString codeAtPosition(int position)
{
    // Example: position 1 gives no label, position 2 the code for label 4.
    static const int kOrder[] = {0, 4, 3, 2, 1, 5, 6, 7}; // 0 = NEGRO, n = COLORn
    if (position < 1 || position > 8)
        return {};
    const int n = kOrder[position - 1];
    return n == 0 ? labels::noLabel() : labels::code(n);
}

QColor barColour(const SettingsStore& settings, const QString& code)
{
    if (const std::optional<QColor> colour = settings.labelColorOf(code))
        return *colour;
    // A code with no configured colour gets the no-label bar colour.
    return noLabelBarColour();
}

ReviewStepper::ReviewStepper(ToolHost& host)
    : host_(host)
{
}

void ReviewStepper::start(int index)
{
    const int count = host_.photoCount();
    // An empty list leaves no photo (-1); an index out of range starts at the first photo.
    if (count <= 0)
        index_ = -1;
    else if (index < 0 || index >= count)
        index_ = 0;
    else
        index_ = index;
}

int ReviewStepper::clamped() const
{
    const int count = host_.photoCount();
    if (count <= 0)
        return -1;
    return std::clamp(index_, 0, count - 1);
}

int ReviewStepper::index() const { return clamped(); }

QString ReviewStepper::path() const { return host_.photoPath(clamped()); }

bool ReviewStepper::next()
{
    const int count = host_.photoCount();
    if (count <= 0)
        return false;
    const int at = clamped();
    // Example: with 5 photos, stepping on from index 4 goes to 0.
    index_ = at + 1 > count - 1 ? 0 : at + 1;
    return true;
}

bool ReviewStepper::previous()
{
    const int count = host_.photoCount();
    if (count <= 0)
        return false;
    const int at = clamped();
    index_ = at - 1 < 0 ? count - 1 : at - 1;
    return true;
}

QString ReviewStepper::positionText() const
{
    const int count = host_.photoCount();
    const int at = clamped();
    // An empty list reads "0 / 0".
    return QStringLiteral("%1 / %2").arg(at < 0 ? 0 : at + 1).arg(count < 0 ? 0 : count);
}

QStringList ReviewStepper::neighbours() const
{
    const int count = host_.photoCount();
    const int at = clamped();
    QStringList out;
    if (at < 0)
        return out;
    // Next, previous, then the one after next, in the order they are read ahead. With 2 photos the
    // first two offsets land on the same photo, which is listed once; with 1 photo the list stays
    // empty.
    for (int offset : {1, -1, 2}) {
        const int i = ((at + offset) % count + count) % count;
        const QString p = host_.photoPath(i);
        if (i != at && !out.contains(p))
            out << p;
    }
    return out;
}

QString ReviewStepper::labelCode() const
{
    const QString p = path();
    return p.isEmpty() ? labels::noLabel() : host_.catalogue().marksOf(p).color;
}

DbResult ReviewStepper::label(const QString& code, int* whichFailed)
{
    if (whichFailed)
        *whichFailed = 0;
    const QString p = path();
    if (p.isEmpty())
        return {};
    // Always the photo this window names, whatever picture the view still holds.
    const DbResult labelled = host_.catalogue().setLabel({p}, code);
    if (!labelled) {
        if (whichFailed)
            *whichFailed = 1;
        return labelled;
    }
    // The unsaved flag is set only after the label was written; whichFailed is 1 when the label
    // failed, 2 when the flag failed, and stays 0 otherwise, including when there is no photo.
    const DbResult flagged = host_.catalogue().markUnsaved();
    if (!flagged && whichFailed)
        *whichFailed = 2;
    return flagged;
}

} // namespace review

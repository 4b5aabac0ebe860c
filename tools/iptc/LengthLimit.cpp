/*
 * Holds a QLineEdit or QPlainTextEdit to a character limit by comparing each change with the
 * previous text. limitEdit finds the changed span from the common prefix and suffix and trims only
 * what was inserted. A LengthLimit is owned by its widget, keeps the last accepted text in last_,
 * and on each textChanged writes the trimmed text back with the cursor after what was kept;
 * applying_ marks the program's own changes so they are not taken for typing.
 */
#include "tools/iptc/LengthLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextCursor>

#include <algorithm>

namespace iptc_editor {

QString limitEdit(const QString& before, const QString& after, int maxLength, int* cursor)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // Bounded by shorter - prefix so the prefix and suffix never overlap.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const qsizetype inserted = after.size() - prefix - suffix;
    // A text already over the limit, e.g. loaded from a photo, still accepts deletions, which do
    // not lengthen it.
    if (after.size() <= maxLength || after.size() <= before.size()) {
        if (cursor)
            *cursor = int(prefix + inserted);
        return after;
    }
    const qsizetype kept = after.size() - inserted; // what stays of the old text
    // Before "abcd", limit 5, pasting "XYZ" after "ab": prefix 2, suffix 2, inserted 3, kept 4,
    // allowed 1, giving "abXcd" with the cursor at 3.
    qsizetype allowed = std::clamp<qsizetype>(maxLength - kept, 0, inserted);
    // Avoids keeping half of a surrogate pair at the cut.
    if (allowed > 0 && after[prefix + allowed - 1].isHighSurrogate())
        --allowed;
    if (cursor)
        *cursor = int(prefix + allowed);
    return after.left(prefix + allowed) + after.right(suffix);
}

LengthLimit::LengthLimit(QLineEdit* edit, int maxLength)
    : QObject(edit)
    , edit_(edit)
    , maxLength_(maxLength)
    , last_(edit->text())
{
    // Every change but the program's own (setText) counts as typing.
    connect(edit, &QLineEdit::textChanged, this, &LengthLimit::edited);
}

LengthLimit::LengthLimit(QPlainTextEdit* memo, int maxLength)
    : QObject(memo)
    , memo_(memo)
    , maxLength_(maxLength)
    , last_(memo->toPlainText())
{
    connect(memo, &QPlainTextEdit::textChanged, this, &LengthLimit::edited);
}

void LengthLimit::setText(const QString& text)
{
    {
        const QScopedValueRollback<bool> guard(applying_, true);
        if (edit_)
            edit_->setText(text);
        else if (memo_)
            memo_->setPlainText(text);
    }
    // Set after the widget is filled, so the next edit is compared with the program's text.
    last_ = text;
}

QString LengthLimit::text() const
{
    if (edit_)
        return edit_->text();
    return memo_ ? memo_->toPlainText() : QString();
}

void LengthLimit::edited()
{
    if (applying_)
        return;
    const QString now = text();
    int cursor = 0;
    const QString limited = limitEdit(last_, now, maxLength_, &cursor);
    // The widget is rewritten only when something was trimmed, leaving its cursor alone otherwise.
    if (limited != now) {
        const QScopedValueRollback<bool> guard(applying_, true);
        if (edit_) {
            edit_->setText(limited);
            edit_->setCursorPosition(cursor);
        } else if (memo_) {
            memo_->setPlainText(limited);
            QTextCursor c = memo_->textCursor();
            c.setPosition(cursor);
            memo_->setTextCursor(c);
        }
    }
    // The next edit is compared with what the widget now shows.
    last_ = limited;
}

} // namespace iptc_editor

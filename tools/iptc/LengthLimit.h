#pragma once
// A limit on the characters a user may type into a field that keeps longer
// texts put there by the program whole (a caption read from a photo may be
// longer than the editor lets anyone type): typing that would pass the limit
// is cut at it, and deleting is always possible.
#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace iptc_editor {

// The text an edit from `before` to `after` leaves when at most `maxLength`
// characters are allowed: edits that end within the limit, or make the text
// no longer, pass as they are; otherwise the inserted part is cut (never
// inside a surrogate pair) so that the text ends at the limit, or at its old
// length when it was longer already. `cursor` receives the position right
// after what was kept of the insertion.
QString limitEdit(const QString& before, const QString& after, int maxLength, int* cursor = nullptr);

class LengthLimit : public QObject {
    Q_OBJECT
public:
    LengthLimit(QLineEdit* edit, int maxLength);
    LengthLimit(QPlainTextEdit* memo, int maxLength);

    int maxLength() const { return maxLength_; }
    void setMaxLength(int maxLength) { maxLength_ = maxLength; }
    // Puts a text in the field as the program does: whole, whatever its length.
    void setText(const QString& text);
    QString text() const;

private:
    void edited();

    QPointer<QLineEdit> edit_;
    QPointer<QPlainTextEdit> memo_;
    int maxLength_;
    QString last_;
    bool applying_ = false;
};

} // namespace iptc_editor

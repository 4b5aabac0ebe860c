// Typing into a field with a limit: insertions cut at the limit, deletions
// always allowed, longer texts the program put there kept whole.
#include "tools/iptc/LengthLimit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using iptc_editor::LengthLimit;
using iptc_editor::limitEdit;

namespace {

// Typing as the keyboard does it.
void key(QWidget* w, int code, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

void type(QWidget* w, const QString& text)
{
    for (const QChar c : text)
        key(w, c.toUpper().unicode(), QString(c));
}

struct EditCase {
    const char* name;
    QString before, after;
    int max;
    QString expected;
    int cursor;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LimitEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(LimitEdit, KeepsTheTextWithinTheLimit)
{
    int cursor = -1;
    EXPECT_EQ(limitEdit(GetParam().before, GetParam().after, GetParam().max, &cursor), GetParam().expected);
    EXPECT_EQ(cursor, GetParam().cursor);
}

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units

INSTANTIATE_TEST_SUITE_P(
    Cases, LimitEdit,
    ::testing::Values(EditCase{"within", "abc", "abcd", 5, "abcd", 4},
                      EditCase{"at the limit", "abcd", "abcde", 5, "abcde", 5},
                      EditCase{"one too many", "abcde", "abcdef", 5, "abcde", 5},
                      EditCase{"paste cut in the middle", "ab|cd", "abXYZW|cd", 7, "abXY|cd", 4},
                      EditCase{"longer text may shrink", QString(10, 'x'), QString(9, 'x'), 5, QString(9, 'x'), 9},
                      EditCase{"longer text may not grow", QString(10, 'x'), QString(10, 'x') + "y", 5, QString(10, 'x'), 10},
                      EditCase{"replace within old length", "0123456789", "01ab456789", 5, "01ab456789", 4},
                      EditCase{"no pair cut in two", "abc", "ab" + kEmoji + "c", 4, "abc", 2},
                      EditCase{"whole pair fits", "abc", "ab" + kEmoji + "c", 5, "ab" + kEmoji + "c", 4}),
    [](const ::testing::TestParamInfo<EditCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(LengthLimit, ALineEditTakesTypingUpToTheLimitAndLoadedTextsWhole)
{
    QLineEdit edit;
    LengthLimit limit(&edit, 5);
    type(&edit, QStringLiteral("abcdefgh"));
    EXPECT_EQ(edit.text(), QStringLiteral("abcde"));

    limit.setText(QStringLiteral("0123456789"));
    EXPECT_EQ(edit.text(), QStringLiteral("0123456789"));
    edit.end(false);
    type(&edit, QStringLiteral("z"));
    EXPECT_EQ(edit.text(), QStringLiteral("0123456789"));
    key(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("012345678"));
}

TEST(LengthLimit, AMemoToo)
{
    QPlainTextEdit memo;
    LengthLimit limit(&memo, 6);
    type(&memo, QStringLiteral("abc"));
    key(&memo, Qt::Key_Return, QStringLiteral("\r"));
    type(&memo, QStringLiteral("defgh"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abc\nde"));
    limit.setText(QString(20, QLatin1Char('m')));
    EXPECT_EQ(memo.toPlainText(), QString(20, QLatin1Char('m')));
    EXPECT_EQ(limit.text(), QString(20, QLatin1Char('m')));
}

} // namespace

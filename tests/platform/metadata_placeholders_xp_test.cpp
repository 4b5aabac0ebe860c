// The Windows Explorer tags (title, subject, comment, author, keywords) as
// EXIF placeholders: UTF-16 decoded, listed after the user comment.
#include "platform/metadata/placeholders.h"
#include "tests/support/photo_factory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes each QChar as its low byte, then its high byte, and ends with two zero bytes as a
// terminator; 'A' (U+0041) becomes 41 00. A character outside the BMP comes through as its two
// UTF-16 units.
QByteArray utf16le(const QString& text)
{
    QByteArray out;
    for (const QChar c : text)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out + QByteArray(2, '\0');
}

TEST(ExifPlaceholdersXp, TheExplorerTagsAreDecodedFromUtf16)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("xp.jpg"));
    testing_support::PhotoRecipe r;
    r.exifBytes = {{QStringLiteral("Exif.Image.XPTitle"), utf16le(QStringLiteral("Catedral de León"))},
                   {QStringLiteral("Exif.Image.XPSubject"), utf16le(QStringLiteral("Boda"))},
                   {QStringLiteral("Exif.Image.XPComment"), utf16le(QStringLiteral("Ñandú"))},
                   {QStringLiteral("Exif.Image.XPAuthor"), utf16le(QStringLiteral("Ana Núñez"))},
                   {QStringLiteral("Exif.Image.XPKeywords"), utf16le(QStringLiteral("iglesia;piedra"))}};
    ASSERT_TRUE(testing_support::makePhoto(path, r));
    const auto values = meta::readExifPlaceholders(path);
    // The placeholder map is optional, so it is checked before being dereferenced below.
    ASSERT_TRUE(values);
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-XP-Title%")), QStringLiteral("Catedral de León"));
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-XP-Subject%")), QStringLiteral("Boda"));
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-XP-Comment%")), QStringLiteral("Ñandú"));
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-XP-Author%")), QStringLiteral("Ana Núñez"));
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-XP-Keywords%")), QStringLiteral("iglesia;piedra"));

    // The Explorer placeholders must come directly after the user comment in names(): the title's
    // index is the user comment's index plus one.
    const QStringList& names = meta::ExifPlaceholders::names();
    EXPECT_EQ(names.indexOf(QStringLiteral("%EXIF-XP-Title%")), names.indexOf(QStringLiteral("%EXIF-User-Comment%")) + 1);
}

} // namespace

// Editing a JPEG's head one segment at a time: the segments left alone keep
// their bytes, and the MPF index still gives the photo's size and points at
// its previews wherever the head grew or shrank.
#include "platform/jpeg_head_edit.h"
#include "platform/metadata/internal/jpeg_head.h"
#include "tests/support/photo_factory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using testing_support::PhotoRecipe;

// The whole photo as the factory wrote it, and its head as readJpegHead found it in that file; the
// tests splice edited heads back onto the rest of `file`.
struct Camera {
    QByteArray file;
    QByteArray head; // up to the end of the SOS segment
};

// A camera-like photo: EXIF (APP1), then an MPF index (APP2) listing two previews.
Camera cameraPhoto()
{
    PhotoRecipe recipe;
    recipe.size = QSize(64, 48);
    recipe.capture = testing_support::CaptureRecipe{};
    recipe.mpfPreviews = {QSize(32, 24), QSize(40, 30)};
    Camera camera;
    camera.file = testing_support::photoBytes(recipe);
    // The photo goes through a file because readJpegHead takes a path; the directory and the file
    // are removed when `dir` goes out of scope at return.
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    EXPECT_TRUE(testing_support::writeBytes(path, camera.file));
    const auto head = meta::internal::readJpegHead(path);
    // An expectation rather than an assertion because this function returns a value; on failure
    // the test goes on with an empty head.
    EXPECT_TRUE(head.has_value());
    if (head)
        camera.head = head->bytes;
    return camera;
}

// Returns the first segment with this marker whose payload starts with `prefix`; when none does,
// the failure is recorded and 0 is returned, so the caller goes on with segment 0.
std::size_t indexOf(const plat::JpegHeadEditor& editor, unsigned char marker, const char* prefix)
{
    for (std::size_t i = 0; i < editor.segments().size(); ++i)
        if (editor.segments()[i].marker == marker && editor.payload(i).startsWith(prefix))
            return i;
    ADD_FAILURE() << "no such segment";
    return 0;
}

struct HeadEditCase {
    const char* what;
    std::function<void(plat::JpegHeadEditor&)> edit;
    // Bytes the head should gain, negative when it shrinks; 0 skips the size check.
    qint64 growth;
};

TEST(JpegHeadEdit, TheMpfIndexFollowsTheHeadWhereverItChanges)
{
    const Camera camera = cameraPhoto();
    const auto original = testing_support::readMpfIndex(camera.file);
    ASSERT_TRUE(original.has_value());
    // Three entries: the main picture and the two previews the recipe asks for.
    ASSERT_EQ(original->entries.size(), 3);
    const HeadEditCase cases[] = {
        {"EXIF before the index grows",
         [](plat::JpegHeadEditor& e) {
             const std::size_t exif = indexOf(e, 0xE1, "Exif");
             ASSERT_TRUE(e.replacePayload(exif, e.payload(exif) + QByteArray(1000, '\0')));
         },
         1000},
        {"a segment after the index is added",
         [](plat::JpegHeadEditor& e) {
             // Expected growth 300 + 14 + 4 = 318: the 14-byte identifier with its trailing NUL,
             // 300 filler bytes, and 4 bytes for the marker and length field.
             ASSERT_TRUE(e.insert(indexOf(e, 0xE2, "MPF") + 1, 0xED, QByteArray("Photoshop 3.0\0", 14) + QByteArray(300, 'x')));
         },
         300 + 14 + 4},
        {"a segment before the index is added, one after it removed",
         [](plat::JpegHeadEditor& e) {
             // The 9-byte comment adds 13 bytes with its marker and length, and the removed table
             // takes off its own size, so the growth is not fixed in advance and the case gives 0.
             ASSERT_TRUE(e.insert(0, 0xFE, "a comment"));
             e.remove(e.segments().size() - 1); // the last table before the scan
         },
         0 /* checked below from the result */},
        {"EXIF shrinks",
         [](plat::JpegHeadEditor& e) {
             const std::size_t exif = indexOf(e, 0xE1, "Exif");
             ASSERT_TRUE(e.replacePayload(exif, e.payload(exif).left(e.payload(exif).size() - 8)));
         },
         -8},
    };
    for (const HeadEditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh editor over the unedited head for each case, so no case builds on another.
        plat::JpegHeadEditor editor(camera.head);
        c.edit(editor);
        ASSERT_TRUE(editor.changed());
        const std::optional<QByteArray> head = editor.result();
        ASSERT_TRUE(head.has_value());
        if (c.growth != 0) {
            EXPECT_EQ(head->size() - camera.head.size(), c.growth);
        }
        // The edited head is put in front of everything that followed the old head, so the
        // previews keep their bytes but move by the growth.
        const QByteArray file = *head + camera.file.mid(camera.head.size());
        const auto index = testing_support::readMpfIndex(file);
        ASSERT_TRUE(index.has_value());
        ASSERT_EQ(index->entries.size(), 3);
        // The first entry's size must equal where the main picture now ends, 318 bytes later than
        // before in the added-segment case.
        EXPECT_EQ(qsizetype(index->entries[0].size),
                  qsizetype(plat::jpegPictureEnd(reinterpret_cast<const uchar*>(file.constData()), std::size_t(file.size()))));
        for (int i = 1; i < 3; ++i)
            EXPECT_EQ(index->picture(file, i), original->picture(camera.file, i)) << "preview " << i;
    }
}

TEST(JpegHeadEdit, SegmentsLeftAloneKeepTheirBytes)
{
    const Camera camera = cameraPhoto();
    plat::JpegHeadEditor editor(camera.head);
    const std::size_t exif = indexOf(editor, 0xE1, "Exif");
    ASSERT_TRUE(editor.replacePayload(exif, editor.payload(exif) + "more"));
    const QByteArray head = editor.result().value();
    plat::JpegHeadEditor again(head);
    ASSERT_EQ(again.segments().size(), editor.segments().size());
    for (std::size_t i = 0; i < editor.segments().size(); ++i) {
        if (i == exif) {
            EXPECT_EQ(again.payload(i), editor.payload(i) + "more");
        } else if (editor.segments()[i].marker != 0xE2) { // the index changed its offsets
            EXPECT_EQ(again.payload(i), editor.payload(i)) << "segment " << i;
        }
    }
    // Whatever the head holds after the end of its last segment's payload must close the new head
    // unchanged.
    EXPECT_TRUE(head.endsWith(camera.head.right(camera.head.size() - qsizetype(editor.segments().back().payload + editor.segments().back().length))));
}

TEST(JpegHeadEdit, APayloadLongerThanASegmentIsRefusedAndChangesNothing)
{
    const Camera camera = cameraPhoto();
    plat::JpegHeadEditor editor(camera.head);
    // A payload of exactly kLongestSegmentPayload bytes is accepted; one byte more is refused by
    // both replacePayload and insert.
    EXPECT_TRUE(editor.replacePayload(0, QByteArray(plat::kLongestSegmentPayload, 'a')));
    plat::JpegHeadEditor other(camera.head);
    EXPECT_FALSE(other.replacePayload(0, QByteArray(plat::kLongestSegmentPayload + 1, 'a')));
    EXPECT_FALSE(other.insert(0, 0xED, QByteArray(plat::kLongestSegmentPayload + 1, 'a')));
    // Refused edits leave the editor unchanged, and result() then gives back the input head byte
    // for byte.
    EXPECT_FALSE(other.changed());
    EXPECT_EQ(other.result().value(), camera.head);
}

} // namespace

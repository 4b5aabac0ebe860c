/*
 * Builds a watermark layer once and stamps it onto photos. prepareMark sends text settings to
 * prepareText and any other kind to preparePicture. Both return a PreparedMark whose box is what
 * placement sizes, and whose inset locates that box inside a layer enlarged by shadow padding or
 * by turning. stampMark takes the box corner from placeWatermark through markPosition, subtracts
 * the inset and paints the layer at the settings' opacity.
 */
#include "tools/watermark/WatermarkRenderer.h"

#include "tools/watermark/WatermarkPlacement.h"

#include "platform/regular_file.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace watermark {

namespace {

// How dark and how far the soft shadow falls.
constexpr double kShadowStrength = 0.85;
// At least 2 pixels: radius 10 gives 3, and radius 0 or 5 gives 2.
int shadowOffset(int radius) { return std::max(2, radius / 3); }

// One horizontal box pass over a row-major alpha plane.
void boxPassRows(std::vector<unsigned char>& plane, int w, int h, int r)
{
    // The row is copied first because the line is overwritten while the window still needs its
    // unblurred values.
    std::vector<unsigned char> row(static_cast<std::size_t>(w));
    const int span = 2 * r + 1;
    for (int y = 0; y < h; ++y) {
        unsigned char* line = plane.data() + std::size_t(y) * w;
        std::copy(line, line + w, row.begin());
        int sum = 0;
        // The window for x = 0 spans -r..r. Pixels outside the row count as zero while the sum is
        // still divided by the full span, so edges fade out.
        for (int x = -r; x <= r; ++x)
            sum += (x >= 0 && x < w) ? row[std::size_t(x)] : 0;
        for (int x = 0; x < w; ++x) {
            // With r = 1 and a row 0, 255, 0, the first output is (0 + 0 + 255) / 3 = 85.
            line[x] = static_cast<unsigned char>(sum / span);
            const int out = x - r, in = x + r + 1;
            if (out >= 0)
                sum -= row[std::size_t(out)];
            if (in < w)
                sum += row[std::size_t(in)];
        }
    }
}

// Swapping the axes lets boxPassRows blur columns too: the result has h-wide rows, one per
// original column.
void transpose(const std::vector<unsigned char>& in, std::vector<unsigned char>& out, int w, int h)
{
    out.resize(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[std::size_t(x) * h + y] = in[std::size_t(y) * w + x];
}

QFont watermarkFont(const Settings& s)
{
    QFont font(s.fontFamily);
    font.setPixelSize(fontPixelSize(s.fontSize));
    font.setBold(s.bold);
    font.setItalic(s.italic);
    font.setUnderline(s.underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

PreparedMark prepareText(const Settings& s, QString* error)
{
    if (s.text.isEmpty() || s.fontSize <= 0) {
        if (error)
            *error = QStringLiteral("no text to draw");
        return {};
    }
    const QFont font = watermarkFont(s);
    const QFontMetrics fm(font);
    const QSize box(std::max(1, fm.horizontalAdvance(s.text)), std::max(1, fm.height()));
    // Room for italic overhang and for the shadow around the text.
    const QRect ink = fm.boundingRect(s.text);
    // Extra room where the ink reaches past the advance box, e.g. an italic glyph with ink.left()
    // = -3 needs 3 pixels.
    const int overhang = std::max({0, -ink.left(), ink.right() + 1 - box.width()});
    const int blur = s.shadow ? std::max(0, s.shadowRadius) : 0;
    // With a shadow of radius 10 and no overhang, pad is 2 * 10 + 3 + 1 = 24 on each side.
    const int pad = overhang + (s.shadow ? 2 * blur + shadowOffset(blur) + 1 : 0);

    PreparedMark mark;
    mark.box = box;
    // Placement works on `box`, so the inset lets stampMark shift the padded layer back by the
    // padding.
    mark.inset = QPoint(pad, pad);
    QImage text(box + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    text.fill(Qt::transparent);
    {
        QPainter p(&text);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(font);
        p.setPen(s.colour);
        p.drawText(QPoint(pad, pad + fm.ascent()), s.text);
    }
    if (!s.shadow) {
        mark.layer = text;
        return mark;
    }
    // The shadow: the text's own shape, blurred, dark, a little down and right.
    QImage shadow = softShadow(text, blur, QPoint(shadowOffset(blur), shadowOffset(blur)),
                               QColor(0, 0, 0, int(255 * kShadowStrength)));
    {
        QPainter p(&shadow);
        // The crisp text goes over its shadow; both images share size and origin, so no offset is
        // needed.
        p.drawImage(QPoint(0, 0), text);
    }
    mark.layer = shadow;
    return mark;
}

PreparedMark preparePicture(const Settings& s, QString* error)
{
    QImage png = readPicture(s.pngPath, error);
    if (png.isNull())
        return {};
    png.convertTo(QImage::Format_ARGB32_Premultiplied);
    PreparedMark mark;
    mark.box = png.size();
    // Normalises into 0..359, negative input included: -90 gives 270 and 450 gives 90.
    const int turn = ((s.angle % 360) + 360) % 360;
    if (turn == 0) {
        mark.layer = png;
        return mark;
    }
    // Turned about its centre after it was placed: the turned picture keeps
    // the centre of the placed box. Screen y points down, so an anticlockwise
    // turn is a negative angle for QTransform.
    QImage turned = png.transformed(QTransform().rotate(-turn), Qt::SmoothTransformation);
    turned.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Centres the unturned box inside the turned image: a 100 by 50 picture turned to 50 by 100
    // gets inset (-25, 25).
    mark.inset = QPoint((turned.width() - png.width()) / 2, (turned.height() - png.height()) / 2);
    mark.layer = turned;
    return mark;
}

} // namespace

QImage readPicture(const QString& path, QString* error)
{
    // Opened as a plain file only: a pipe under the name is never waited on.
    plat::FileReadFailure failure = plat::FileReadFailure::None;
    const std::unique_ptr<QFile> file = plat::openRegularQFile(path, &failure);
    if (!file) {
        if (error)
            *error = QStringLiteral("cannot read %1: no plain file").arg(path);
        return {};
    }
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull() && error)
        *error = QStringLiteral("cannot read %1: %2").arg(path, reader.errorString());
    return picture;
}

// 100 points give round(133.33) = 133 pixels; 0 or less still gives 1.
int fontPixelSize(int points) { return std::max(1, int(std::lround(points * 96.0 / 72.0))); }

PreparedMark prepareMark(const Settings& settings, QString* error)
{
    return settings.kind == Kind::Text ? prepareText(settings, error) : preparePicture(settings, error);
}

QPoint markPosition(const Settings& settings, const PreparedMark& mark, QSize photo)
{
    return placeWatermark(settings.position, photo, mark.box, settings.margin);
}

void stampMark(QImage& photo, const PreparedMark& mark, const Settings& settings)
{
    // A null mark (a failed prepareMark) or transparency 0 makes this a no-op.
    if (mark.isNull() || photo.isNull() || settings.alpha <= 0)
        return;
    // Moves from the box corner to the layer's corner; a negative inset, as from a turned picture,
    // moves the other way.
    const QPoint at = markPosition(settings, mark, photo.size()) - mark.inset;
    QPainter p(&photo);
    p.setOpacity(std::min(settings.alpha, 255) / 255.0);
    p.drawImage(at, mark.layer);
}

QImage softShadow(const QImage& shape, int radius, QPoint offset, const QColor& colour)
{
    if (shape.isNull())
        return {};
    const QImage src = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    // The shape's coverage, moved by `offset`.
    std::vector<unsigned char> alpha(std::size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        // Each destination pixel reads the source shifted back by the offset; the uncovered top
        // and left stay zero.
        const int sy = y - offset.y();
        if (sy < 0 || sy >= h)
            continue;
        const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        for (int x = 0; x < w; ++x) {
            const int sx = x - offset.x();
            if (sx >= 0 && sx < w)
                alpha[std::size_t(y) * w + x] = static_cast<unsigned char>(qAlpha(line[sx]));
        }
    }
    if (radius > 0) {
        // Three box passes each way come close to a Gaussian of about `radius`.
        const int r = std::max(1, radius / 2);
        std::vector<unsigned char> turned;
        for (int pass = 0; pass < 3; ++pass)
            boxPassRows(alpha, w, h, r);
        transpose(alpha, turned, w, h);
        for (int pass = 0; pass < 3; ++pass)
            boxPassRows(turned, h, w, r);
        transpose(turned, alpha, h, w);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const int cr = colour.red(), cg = colour.green(), cb = colour.blue(), ca = colour.alpha();
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Coverage is scaled by the colour's alpha: full coverage with the text shadow's alpha
            // of 216 gives 216.
            const int a = alpha[std::size_t(y) * w + x] * ca / 255;
            line[x] = qRgba(cr * a / 255, cg * a / 255, cb * a / 255, a);
        }
    }
    return out;
}

} // namespace watermark

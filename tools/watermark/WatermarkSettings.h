#pragma once
// Everything that decides how a watermark looks and where it goes. The window
// fills one from its controls; a batch takes a copy when it starts, so the
// controls cannot change a running batch.
#include <QColor>
#include <QString>

namespace watermark {

enum class Kind { Text, Picture };

struct Settings {
    Kind kind = Kind::Text;

    // Text watermark.
    QString text = QStringLiteral("Orvinta");
    QString fontFamily = QStringLiteral("Arial");
    int fontSize = 100; // points, drawn at 96 dots per inch of the photo
    QColor colour{255, 255, 0};
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool shadow = true;
    int shadowRadius = 10;

    // Picture watermark.
    QString pngPath;
    int angle = 0; // degrees, anticlockwise; pictures only

    // Placement and strength.
    QString position = QStringLiteral("CENTER"); // one of positionCodes()
    int margin = 20;                             // pixels
    int alpha = 255;                             // 0 transparent ... 255 opaque
};

} // namespace watermark

#pragma once
// The quality a JPEG was saved at, read back from its quantisation tables,
// so that a photo that must be encoded again keeps the quality it had.
#include <QByteArray>

#include <optional>

namespace plat {

// The quality (1-100) on the usual scale (libjpeg's, which most programs and
// cameras follow) whose tables come closest to the photo's own; among equally
// close ones the highest. Nothing for data without quantisation tables.
std::optional<int> estimateJpegQuality(const QByteArray& jpeg);

} // namespace plat

#pragma once
// What may go into a map page or a call of its script. Nothing that comes
// from a file or from the user is pasted in as it is: a coordinate must be
// a plain decimal number (with "." as the separator) in range, and any other
// text goes in as a JavaScript string literal that cannot end the script
// element it stands in.
#include <QString>

#include <optional>

namespace maps {

// The coordinate text as it may stand in a page or a call: the text itself
// (trimmed) when it is a plain decimal number ("40.4168", "-3.7", "1e-05")
// within -90..90 (latitude) or -180..180 (longitude); nothing otherwise
// (letters, quotes, a decimal comma, an empty text, NaN).
std::optional<QString> coordinateLiteral(const QString& text, bool latitude);

// A JavaScript string literal, double quotes included, that reads back as
// `text`: JSON escaping, plus "<", ">", "&", U+2028 and U+2029 as \u
// escapes so that neither "</script>" nor a line separator can break out.
QString jsString(const QString& text);

} // namespace maps

#pragma once
// How the camera's settings, which libgphoto2 shows as configuration widgets
// with texts ("1/125", "f/5.6", "Daylight", "75%"), map onto the setting
// codes the control window's tables know, and back. Kept apart from the
// library so that it can be checked without a camera.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace cam::gphoto_texts {

// A setting's code when libgphoto2 has no text the tables know (shows nothing).
inline constexpr std::uint32_t kUnknownCode = 0xFFFFFFFE;

// libgphoto2's configuration names for a property id, tried in order; empty
// for properties it does not offer.
QStringList configNames(std::uint32_t propertyId);

// The code of a widget's text; nothing when the text means nothing we know.
std::optional<std::uint32_t> codeFromText(std::uint32_t propertyId, const QString& text);
// The widget text for a code, in libgphoto2's usual spelling; empty when there is none.
QString textFromCode(std::uint32_t propertyId, std::uint32_t code);

// Exposure values, for choosing among a widget's own choices.
std::optional<double> exposureCompensationValue(std::uint32_t code);
// Shutter times in seconds (bulb as 0).
std::optional<double> shutterSeconds(const QString& gphotoText);

} // namespace cam::gphoto_texts

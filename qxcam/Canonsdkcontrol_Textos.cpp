// The camera's settings as texts, and its clock.
#include "qxcam/Canonsdkcontrol.h"

#include "qxcam/PropertyTables.h"
#include "qxcam/ShotNames.h"
#include "qxcam/camera/CameraChoice.h"

#include <QThread>

namespace CanonSDKControl {
namespace {

// A failed read gives no text at all.
QString tableText(std::uint32_t propertyId, std::span<const tablas::CodeText> table)
{
    std::uint32_t value = 0;
    if (GetPropertyValue(propertyId, &value) != cam::kOk)
        return {};
    return tablas::textOf(table, value);
}

cam::Error readClock(cam::CameraTime* clock)
{
    return cam::sdk().getPropertyData(CameraRef, cam::kPropDateTime, 0, sizeof *clock, clock);
}

} // namespace

QString GetBatteryText()
{
    std::uint32_t value = 0;
    if (GetPropertyValue(cam::kPropBatteryLevel, &value) != cam::kOk)
        return {};
    return tablas::batteryText(value);
}

QString GetColorTemperatureText()
{
    std::uint32_t value = 0;
    if (GetPropertyValue(cam::kPropColorTemperature, &value) != cam::kOk)
        return {};
    return QString::number(value);
}

QString GetExposureCompensationText() { return tableText(cam::kPropExposureCompensation, tablas::exposureCompensation()); }
QString GetWhiteBalanceText() { return tableText(cam::kPropWhiteBalance, tablas::whiteBalance()); }
QString GetIsoText() { return tableText(cam::kPropIso, tablas::iso()); }
QString GetAvText() { return tableText(cam::kPropAv, tablas::aperture()); }
QString GetTvText() { return tableText(cam::kPropTv, tablas::shutterSpeed()); }

QString GetCameraDateTimeText(const QString& mode)
{
    cam::CameraTime clock;
    if (readClock(&clock) != cam::kOk)
        return {};
    return nombres::clockText(clock, mode);
}

cam::Error SetCameraDateTime(const cam::CameraTime& clock)
{
    LastSdkError = cam::sdk().setPropertyData(CameraRef, cam::kPropDateTime, 0, sizeof clock, &clock);
    return LastSdkError;
}

QString NamePrefix(const QString& mode)
{
    if (!nombres::isNamingMode(mode))
        return {};
    for (int attempt = 1;; ++attempt) {
        cam::CameraTime clock;
        const cam::Error e = readClock(&clock);
        if (e == cam::kOk)
            return nombres::clockText(clock, mode);
        if (e != cam::kErrBusy || attempt >= kClockReadAttempts)
            return {};
        QThread::msleep(50); // a busy camera answers again within moments
    }
}

} // namespace CanonSDKControl

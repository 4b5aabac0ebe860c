#include "qxcam/CameraModel.h"

std::unique_ptr<CameraModel> CreateCameraModel(cam::Ref camera, const cam::DeviceInfo& info)
{
    if (info.deviceSubType == 0)
        return std::make_unique<CameraModelLegacy>(camera);
    return std::make_unique<CameraModel>(camera);
}

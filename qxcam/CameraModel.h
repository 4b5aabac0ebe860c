#pragma once
// The connected camera as an object: a legacy camera (device sub-type 0)
// gets its user interface locked around settings changes.
#include "qxcam/camera/CameraSdk.h"

#include <QList>

#include <memory>

class Observer;

class Observable {
public:
    virtual ~Observable() = default;

protected:
    QList<Observer*> observers_;
};

class CameraModel : public Observable {
public:
    explicit CameraModel(cam::Ref camera)
        : camera_(camera)
    {
    }
    cam::Ref camera() const { return camera_; }
    virtual bool isLegacy() const { return false; }

private:
    cam::Ref camera_;
};

class CameraModelLegacy final : public CameraModel {
public:
    using CameraModel::CameraModel;
    bool isLegacy() const override { return true; }
};

// A CameraModelLegacy for device sub-type 0, else a CameraModel.
std::unique_ptr<CameraModel> CreateCameraModel(cam::Ref camera, const cam::DeviceInfo& info);

#pragma once
// Why a shot could not be saved, and what the photographer is told.
#include "qxcam/camera/CameraSdk.h"

#include <QString>

#include <cstdint>

namespace problemas {

enum class Reason { FolderMissing, FolderNotWritable, DiskFull, WriteFailed, CameraFailed };

struct FolderState {
    bool exists = false;
    bool writable = false;
    std::int64_t bytesAvailable = -1; // -1: not known
};

// The likeliest reason, from what the capture folder looks like after the failure.
Reason reasonOf(const FolderState& folder, std::uint64_t shotSize, cam::Error error);
// The same, looking at the folder of path (empty path: the camera did not even describe the shot).
Reason reasonFor(const QString& path, std::uint64_t shotSize, cam::Error error);

// "No se ha podido guardar la foto NAME: REASON." and where the shot still is.
QString shotNotSaved(const QString& name, Reason reason, bool computerOnly);

} // namespace problemas

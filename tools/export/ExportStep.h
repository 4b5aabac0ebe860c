#pragma once
// One entry of an export: the source re-encoded at the new size (JPEG files
// when resizing) or copied byte for byte, optionally with a new print
// resolution, staged beside its target and flushed to disk. Putting it in
// place is the job's (in list order). Safe on any thread.
#include "platform/memory_gate.h"
#include "platform/staged_file.h"
#include "tools/export/ExportCheck.h"

#include <QString>

#include <atomic>

namespace export_images {

enum class Route { Resize, Copy };

struct ExportItem {
    QString source; // full path
    QString target; // full path
};

enum class Outcome {
    Staged,       // ready to be put in place
    EncodeFailed, // the resized picture could not be made or written: nothing for this entry
    CopyFailed,   // the copy could not be made: nothing for this entry
    Cancelled,
};

// What went wrong with the print resolution of an entry that was still written.
enum class DpiFailure { None, NotRead, NotWritten };

// Why a source could not be read, for the user's message.
enum class SourceTrouble {
    None,
    Missing,      // no longer there
    NotPlainFile, // a folder, pipe or device has its name
    TooLarge,     // larger than any photo is read (plat::kLongestWholeRead)
    Unreadable,   // no permission, or no JPEG picture that can be decoded
};

struct StepResult {
    Route route = Route::Copy;
    Outcome outcome = Outcome::Cancelled;
    plat::StagedFile staged;
    // The source's metadata could not be carried onto the resized picture
    // (it is written without); the export goes on.
    bool metadataNotCarried = false;
    DpiFailure dpiFailure = DpiFailure::None; // the export ends after this entry
    // The source could not be read (EncodeFailed, CopyFailed): why.
    SourceTrouble sourceTrouble = SourceTrouble::None;
    // Resized from a damaged source (cut short, corrupt data): the new
    // picture shows grey or smeared parts there. Written all the same.
    bool damagedSource = false;
    QString error;                            // for the log
};

// Resized only when resizing and the source's extension, lower-cased, is
// ".jpg" or ".jpeg"; everything else is copied.
Route routeOf(const QString& source, const ExportSettings& settings);

// The sources an export reads whole (to resize them, or to give a copy a new
// resolution) are reserved here by their size before they are read: the
// entries at work at once never hold more than about 1 GB of source files
// (plat::kLongestWholeRead; a larger file waits until it is alone).
plat::MemoryGate& wholeReadGate();

// Makes entry `item` ready. The resized picture keeps the source's pixels as
// stored (orientation tag kept) and carries its EXIF (pixel size updated),
// IPTC, XMP and colour profile; a requested resolution goes into EXIF and
// JFIF. A copy is byte for byte, with the source's times, except for a
// requested resolution of a JPEG. A link at the target is replaced, never
// followed. Only plain files of at most plat::kLongestWholeRead bytes are
// read or copied (a pipe is never waited on). Never throws.
StepResult exportOne(const ExportItem& item, const ExportSettings& settings, const std::atomic<bool>& cancel);

} // namespace export_images

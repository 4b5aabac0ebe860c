#pragma once
// The names of the commands that windows register and run for one another
// (see CommandRegistry), in one place.
//
// A command started from an entry of the main window carries the object name
// of that entry; the main window binds it to its own entry of that name and
// to nothing else, whichever other window registers it. A command between
// windows has a dotted name and no entry; it may take a photo as argument.
#include <QString>

namespace cmd {

// ---- Entries of the main window served by other windows ----
inline constexpr QLatin1String kColourFilterButton{"Button1"};  // the colour filter window
inline constexpr QLatin1String kExifButton{"Button12"};         // the EXIF viewer, selected photo
inline constexpr QLatin1String kReviewButton{"ToolButton3"};    // the review window
inline constexpr QLatin1String kReviewEntry{"Abrirenmodovisin1"};
inline constexpr QLatin1String kIptcButton{"ToolButton8"};      // the IPTC editor, selected photos
inline constexpr QLatin1String kIptcEntry{"Editarmetadatos1"};
inline constexpr QLatin1String kExportButton{"ToolButton10"};   // export and rename
inline constexpr QLatin1String kExportEntry{"Exportarimagenes1"};
inline constexpr QLatin1String kWatermarkButton{"ToolButton11"};
inline constexpr QLatin1String kWatermarkEntry{"Marcadeagua1"};
inline constexpr QLatin1String kPhotoImportButton{"ToolButton1"};
inline constexpr QLatin1String kHistogramsEntry{"VerHistogramas1"};
inline constexpr QLatin1String kImageEditorEntry{"Editar2"};
inline constexpr QLatin1String kTetheredEntry{"Sesinfotogrfica1"};
inline constexpr QLatin1String kGpxImportEntry{"ImportarficheroGPX1"};
inline constexpr QLatin1String kGpsInfoButton{"ToolButton17"};  // GPS data of the selected photos
inline constexpr QLatin1String kGpsInfoEntry{"VerEditarinformacinGPS1"};
inline constexpr QLatin1String kDeleteGpsEntry{"BorrarinformacinGPS1"};

// ---- Between windows: no entry ----
// The review window on the grid's selected photo (Enter, double click).
inline constexpr QLatin1String kReviewShow{"review.show"};
// The review window on this photo, selected in the grid first.
inline constexpr QLatin1String kReviewShowPath{"review.showPath"};
// The review window, not modal, with its GPS panel open.
inline constexpr QLatin1String kReviewShowGps{"review.showGps"};
// The GPS panel over the review window for this photo.
inline constexpr QLatin1String kGpsPanelShow{"gps.panel.show"};
// The IPTC editor on this one photo.
inline constexpr QLatin1String kIptcEditFile{"iptc.editFile"};
// The EXIF viewer on this one photo.
inline constexpr QLatin1String kExifShowFile{"exif.showFile"};
// The GPX window on this track file.
inline constexpr QLatin1String kGpxOpen{"gpx.open"};

} // namespace cmd

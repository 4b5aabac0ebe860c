#pragma once
// The print of photos behind the print preview: one photo per page, as large
// as the page allows with its proportions kept, centred, its file name under it.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;

namespace ImpresionFotos {

// Decodes a photo to fit a box (the grid's decoder: JPEG, TIFF, PSD, RAW previews...).
using Cargador = std::function<QImage(const QString& path, QSize box)>;

// The largest side a photo is decoded at for a page: plenty for a photo print,
// bounded so that a preview of many photos stays within memory.
inline constexpr int kLadoMaximo = 3000;

// Paints `fotos` onto `device`, one page each, decoding a few at a time on the
// program's decode pool. A photo that cannot be read gets a page with its name.
// Returns the number of pages painted (0 when the device cannot be painted on).
int PintaPaginas(QPagedPaintDevice* device, const QStringList& fotos, const Cargador& cargador = {});

} // namespace ImpresionFotos

#pragma once
// The checks an export passes before anything is written, in the order the
// window makes them; the first that fails names the message to show.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace export_images {

// What the window holds when Exportar is pressed.
struct ExportForm {
    QString pattern;     // Edit1
    QString destination; // Edit2
    bool resize = false; // CheckBox1
    QString side;        // Edit5
    int quality = 90;    // TrackBar1
    bool dpi = false;    // CheckBox2
    QString dpiText;     // Edit3
};

// The form's values once they passed.
struct ExportSettings {
    bool resize = false;
    qint64 side = 0;           // digits only; may be far beyond what a JPEG holds (such entries fail to encode)
    int quality = 90;
    std::optional<int> dpi;    // 1..65535 (what the JFIF header holds)
};

// The largest resolution a JFIF header holds.
inline constexpr int kHighestDpi = 65535;

// The message key (form 13) of the first check that fails, in order:
// pattern under 2 characters "MsgBox1"; resize with an empty side "MsgBox7",
// a side of anything but digits "MsgBox10", a side of 2 or less "MsgBox11";
// DPI with an empty value "MsgBox9", anything but digits "MsgBox10", or a
// value JFIF cannot hold (0, above 65535) "MsgBox10"; a destination under 3
// characters "MsgBox2". Empty when all pass (settings filled).
QString checkForm(const ExportForm& form, ExportSettings* settings = nullptr);

// Digits only, read without overflow: values beyond the range stay at the
// range's end. Nothing for an empty text or any other character.
std::optional<qint64> digitsValue(const QString& text);

// The output paths: each name in the destination folder.
QStringList targetPaths(const QString& destination, const QStringList& names);

// Whether a folder finds its files under any letter case.
using LetterCaseProbe = std::function<bool(const QString& folder)>;

// Checks of the names and paths, after the form's, in this order:
// "MsgBox12" when an output name is not a plain file name ("/", ".", "..");
// "MsgBox14" when two photos would get one name (also names that differ only
// in letter case, in a destination that does not tell them apart: without a
// probe plat::ignoresLetterCase, asked only when such names are there);
// "MsgBox13" when a target is one of the export's own sources (the same
// file by device and inode, so also a hard link, or the same path once the
// folders are resolved; a link in the destination is no source, since it is
// replaced and not written through). Empty when all pass. Sources are full
// paths; names and sources in the same order.
QString checkOutputs(const QStringList& sources, const QString& destination, const QStringList& names,
                     const LetterCaseProbe& ignoresCase = {});

// The first target that exists already, a link (even one to nothing)
// included, for the overwrite question; empty when none.
QString firstExistingTarget(const QStringList& targets);

} // namespace export_images

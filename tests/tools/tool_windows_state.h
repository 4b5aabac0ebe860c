#pragma once
// The tool windows' globals, for the fresh start of every test (see
// tests/support/fresh_state.h) of each program that links the tool windows.
#include "tests/support/fresh_state.h"
#include "tools/capture/Form36_CapturaRemota.h"
#include "tools/colourfilter/Form11_FiltrosSeleccion.h"
#include "tools/editor/Form8_Editor.h"
#include "tools/exif/Form9_VisorEXIF.h"
#include "tools/export/Form13_ExportarImagenes.h"
#include "tools/histogram/Form19_Histograma.h"
#include "tools/import/Form25_ImportandoImagenes.h"
#include "tools/import/Form32_ImportarFotos2.h"
#include "tools/iptc/Form4_EdicionMetadatos.h"
#include "tools/review/Form3_Orvinta.h"
#include "tools/watermark/Form17_MarcaDeAgua.h"
#include "tools/watermark/Form18_MarcaDeAguaOpciones.h"

namespace testing_support {

inline bool listToolWindows()
{
    return listWindowGlobal("Form3", Form3) && listWindowGlobal("Form4", Form4) && listWindowGlobal("Form8", Form8)
           && listWindowGlobal("Form9", Form9) && listWindowGlobal("Form11", Form11)
           && listWindowGlobal("Form13", Form13) && listWindowGlobal("Form17", Form17)
           && listWindowGlobal("Form18", Form18) && listWindowGlobal("Form19", Form19)
           && listWindowGlobal("Form25", Form25) && listWindowGlobal("Form32", Form32)
           && listWindowGlobal("Form36", Form36);
}

} // namespace testing_support

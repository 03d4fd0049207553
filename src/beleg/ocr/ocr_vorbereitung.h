#pragma once

// Preparing a page's grey bitmap for Tesseract: what the engine itself reads badly is taken
// off the image first. Only built with ZELVO_WITH_TESSERACT.

#include <memory>

struct Pix;

namespace zelvo {

// Owns a Leptonica bitmap.
struct PixLoescher {
    void operator()(Pix* pix) const;
};
using PixPtr = std::unique_ptr<Pix, PixLoescher>;

// The bitmap turned so that its text rows run level, or null when it is straight already
// or its tilt cannot be told.
PixPtr geradegezogen(Pix* grau);

// Paints table rules over in the paper's shade: every horizontal dark run longer than a
// tenth of the page's width, and every vertical one longer than a fifteenth of its height
// (on a photo also where it leans by up to 4 %), together with the grey seam beside it,
// dark measured against the paper around it. `grau` is an 8-bit bitmap.
// `papier` is the paper's grey on an evenly lit page, a scan, else 0.
void tabellenlinien_entfernen(Pix* grau, int papier = 0);

// Whitens dotted leaders: every run of at least four dots on one line at an even pitch. The
// comma of an amount or a lone full stop stays.
void punktlinien_entfernen(Pix* grau, int papier = 0);

} // namespace zelvo

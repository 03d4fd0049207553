#pragma once

#include "ocr_plattform.h"

#include <QImage>
#include <QString>
#include <memory>

namespace zelvo::test {

// The real platform layer for files, decoding and PDFs, with the recognition engine left
// to the test: what a document goes through up to the engine is the real thing, and what
// the engine would read is the test's to say.
class EngineAttrappe : public OcrPlattform {
public:
    struct Handle final : PlattformEngine {};

    bool vorhanden() const override { return true; }
    std::unique_ptr<PlattformDatei> datei_suchen(const QString& pfad) override {
        return echt->datei_suchen(pfad);
    }
    std::unique_ptr<PlattformStrom> oeffnen(PlattformDatei& datei) override {
        return echt->oeffnen(datei);
    }
    std::unique_ptr<PlattformDekodierer> dekodierer(PlattformStrom& strom) override {
        return echt->dekodierer(strom);
    }
    QImage erstes_bild(PlattformDekodierer& dekodierer) override {
        return echt->erstes_bild(dekodierer);
    }
    std::unique_ptr<PlattformEngine> engine_fuer_sprache(const QString&) override {
        return std::make_unique<Handle>();
    }
    std::unique_ptr<PlattformEngine> engine_fuer_profilsprachen() override {
        return std::make_unique<Handle>();
    }
    std::unique_ptr<PlattformPdf> pdf_oeffnen(const QString& pfad) override {
        return echt->pdf_oeffnen(pfad);
    }

protected:
    std::unique_ptr<OcrPlattform> echt = echte_plattform();
};

} // namespace zelvo::test

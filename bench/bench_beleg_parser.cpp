// Throughput of the invoice parser on a realistic invoice text and on texts built to
// provoke super-linear matching. Each text is measured at 100 KiB, 1 MiB and 10 MiB of
// UTF-8 (the argument, in KiB), so that per-byte cost and growth can both be read off:
// bytes_per_second of every text should stay within a tenth of the realistic one's, and
// ten times the input should take at most twelve times as long.

#include "beleg_parser.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>

using namespace zelvo;

namespace {

constexpr qsizetype KIB = 1 << 10;

// Invoice lines as recognition delivers them: positions in several layouts, header and
// total lines with skip words, and noise without amounts.
QString realistisch(qsizetype bytes) {
    const QStringList namen = {
        u"Rinderhack"_qs,       u"Cheddar gerieben"_qs,     u"Burger-Bun"_qs,
        u"Rotwein Bordeaux"_qs, u"Kräutermix"_qs,           u"Eier Freiland"_qs,
        u"Rapsöl Kanister"_qs,  u"Weizenmehl Typ 550"_qs,   u"Tomaten passiert"_qs,
        u"Schlagsahne 30%"_qs,  u"Butter mild gesäuert"_qs, u"Zwiebeln rot"_qs,
        u"Hähnchenbrust"_qs,    u"Räucherlachs"_qs,         u"Pommes frites"_qs};
    const QStringList einheiten = {u"kg"_qs,  u"g"_qs,   u"l"_qs,       u"ml"_qs,
                                   u"Stk"_qs, u"St."_qs, u"Packung"_qs, u"Dose"_qs};
    const QStringList rauschen = {u"Großmarkt Nord GmbH & Co. KG"_qs,
                                  u"Rechnung Nr. 2024-118"_qs,
                                  u"Datum: 12.03.24"_qs,
                                  u"Kunde 40711 Gasthaus Linde"_qs,
                                  u"Lieferadresse: Hauptstraße 5, 10115 Berlin"_qs,
                                  u"Tel. 030 1234567 Fax 030 1234568"_qs,
                                  u"IBAN DE12 3456 7890 1234 5678 90"_qs,
                                  u"Vielen Dank für Ihren Einkauf!"_qs,
                                  u"Seite 1 von 3"_qs,
                                  u"------------------------------"_qs,
                                  u"l1I|!,. ,-— ´`"_qs,
                                  u""_qs,
                                  u"Zwischensumme 85,37"_qs,
                                  u"MwSt 7% 5,98"_qs,
                                  u"Gesamt 1.291,35 €"_qs,
                                  u"Zahlbar bis 26.03.24 ohne Abzug"_qs};
    QRandomGenerator zufall(118);
    auto preis = [&] {
        return QStringLiteral("%1,%2")
            .arg(zufall.bounded(1, 250))
            .arg(zufall.bounded(100), 2, 10, QChar(u'0'));
    };
    QString text;
    qsizetype utf8 = 0;
    while (utf8 < bytes) {
        const qsizetype vorher = text.size();
        for (int i = 0; i < 200; ++i) {
            const QString name = namen[zufall.bounded(namen.size())];
            const QString einheit = einheiten[zufall.bounded(einheiten.size())];
            const QString menge = QString::number(zufall.bounded(1, 30));
            switch (zufall.bounded(8)) {
            case 0:
                text += name + u' ' + menge + u' ' + einheit + u' ' + preis();
                break;
            case 1:
                text += QStringLiteral("Art.-Nr. %1 %2 %3 %4 x %5 €")
                            .arg(zufall.bounded(10000, 99999))
                            .arg(name, menge, einheit, preis());
                break;
            case 2:
                text += name + u'\t' + menge + einheit + u'\t' + preis();
                break;
            case 3:
                text += name + QStringLiteral(" | ") + menge + u',' +
                        QString::number(zufall.bounded(10)) + u' ' + einheit +
                        QStringLiteral(" | ") + preis() + QStringLiteral(" €/kg");
                break;
            case 4:
                text += name + u' ' + preis();
                break;
            default:
                text += rauschen[zufall.bounded(rauschen.size())];
                break;
            }
            text += u'\n';
        }
        utf8 += QStringView(text).sliced(vorher).toUtf8().size();
    }
    return text;
}

// `stueck` repeated until the text holds `bytes` of UTF-8, then `schluss`.
QString wiederholt(const QString& stueck, qsizetype bytes, const QString& schluss = {}) {
    const qsizetype n = std::max<qsizetype>(1, bytes / stueck.toUtf8().size());
    return stueck.repeated(n) + schluss;
}

using Erzeuger = std::function<QString(qsizetype)>;

const std::map<std::string, Erzeuger>& texte() {
    static const std::map<std::string, Erzeuger> alle = {
        {"realistic", realistisch},
        // One line of digits, without and with an amount at its end.
        {"digits", [](qsizetype b) { return wiederholt(u"1"_qs, b); }},
        {"digits_amount",
         [](qsizetype b) { return u"Zahl "_qs + wiederholt(u"1"_qs, b, u",99"_qs); }},
        // Quantities with units, on a line without amount and on one with an amount,
        // where every one of them is removed from the name.
        {"1kg", [](qsizetype b) { return wiederholt(u"1 kg "_qs, b); }},
        {"1kg_amount",
         [](qsizetype b) { return u"Mehl "_qs + wiederholt(u"1 kg "_qs, b, u"2,00"_qs); }},
        // Numbers followed by no unit, far from their end.
        {"number_space_noword",
         [](qsizetype b) { return wiederholt(u"1,5    x "_qs, b, u"2,00"_qs); }},
        // Comma-separated digits: no amount at all, and an amount at every step.
        {"comma_digits", [](qsizetype b) { return wiederholt(u"1,"_qs, b, u"1 kg 2,00"_qs); }},
        {"comma_pairs", [](qsizetype b) { return wiederholt(u"11,"_qs, b, u"11"_qs); }},
        // A single chain of thousands groups that never reaches a comma.
        {"groups", [](qsizetype b) { return u"1"_qs + wiederholt(u".111"_qs, b, u" 2,00"_qs); }},
        // Long lines of words without amounts, and near misses of unit and skip words.
        {"words", [](qsizetype b) { return wiederholt(u"Tomaten Kanister Rapsöl "_qs, b); }},
        {"unit_misses",
         [](qsizetype b) { return u"Ware "_qs + wiederholt(u"stx kgs Dosen "_qs, b, u"2,00"_qs); }},
        {"skip_misses",
         [](qsizetype b) { return wiederholt(u"summ netz brut "_qs, b, u"2,00"_qs); }},
        // Characters off the ASCII fast paths.
        {"umlauts",
         [](qsizetype b) { return wiederholt(u"Ärger über Öl ŞİŞ "_qs, b, u"2,00"_qs); }},
        {"astral", [](qsizetype b) { return wiederholt(u"🍅𝐀𝟏 "_qs, b, u"2,00"_qs); }},
        {"white_space",
         [](qsizetype b) {
             return u"Tomaten"_qs + wiederholt(u" \u00A0\u3000"_qs, b, u"2,00"_qs);
         }},
        // Line structure: many empty lines, many tiny positions.
        {"line_breaks", [](qsizetype b) { return wiederholt(u"\r\n"_qs, b); }},
        {"tiny_positions", [](qsizetype b) { return wiederholt(u"Ei 1,00\n"_qs, b); }},
    };
    return alle;
}

void parse(benchmark::State& state, const Erzeuger& erzeuger) {
    const QString text = erzeuger(state.range(0) * KIB);
    const qsizetype bytes = text.toUtf8().size();
    for (auto _ : state) {
        auto positionen = parse_positionen(text);
        benchmark::DoNotOptimize(positionen);
        // Freeing the result is the caller's business, and with hundreds of thousands of
        // strings it costs more than finding them.
        state.PauseTiming();
        positionen = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["positions"] = static_cast<double>(parse_positionen(text).size());
}

const bool angemeldet = [] {
    for (const auto& [name, erzeuger] : texte())
        benchmark::RegisterBenchmark(("parse/" + name).c_str(), parse, erzeuger)
            ->Arg(100)
            ->Arg(1024)
            ->Arg(10240)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();

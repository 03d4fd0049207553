#pragma once

// A generated kitchen of base recipes on disk, in the shape of a large catering kitchen's:
// ingredients bought by the kg, the litre and the piece, some with a yield below 100 % and a
// piece weight, allergens and additives; base recipes in floors, each using the floors below;
// dishes of ingredients and base recipes in every unit a line can be written in. The same
// seed and shape always give the same kitchen.

#include "db.h"
#include "kennzeichnung.h"

#include "anweisung.h"
#include "transaktion.h"

#include <QString>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace zelvo::bench {

struct Kuechenform {
    std::uint32_t saat = 29;
    int zutaten = 5000;
    // Base recipes per floor, the bottom first: a recipe of floor k uses at least one of
    // floor k - 1, so that the top floor lies len(etagen) deep.
    std::vector<int> etagen{200, 150, 100, 50};
    int gerichte = 2000;
    int zeilen_min = 5;
    int zeilen_max = 15;
    double anteil_grundrezeptzeilen = 0.25; // of a dish's and an upper floor's lines
    // How a line is written: the unit of what it uses, its small unit (g, ml), its large
    // unit (kg, l), by the piece (Stück, Portion), weights in this order.
    std::vector<double> einheitenmix{0.35, 0.35, 0.15, 0.15};
};

// The first set the figures were worked on, and a second one with other shapes that nothing
// was tuned on: wider and shallower at the bottom, more lines, more base recipes in them,
// most lines by the g and the ml.
inline const Kuechenform GRUNDFORM{};
inline const Kuechenform ZWEITER_SATZ{4711, 5000, {320, 120, 45, 15},    2000, 3,
                                      22,   0.4,  {0.15, 0.55, 0.1, 0.2}};

struct Grundrezeptkueche {
    QTemporaryDir dir;
    zelvo::Verbindung con;
    std::vector<double> preise; // by ingredient id - 1
    qint64 weit_genutzt = 0;    // an ingredient in many recipes
    qint64 tief_genutzt = 0;    // an ingredient used only at the bottom of 4 floors
    qint64 tiefes_gericht = 0;  // a dish over the most floors
    int tiefe_des_gerichts = 0;

    explicit Grundrezeptkueche(const Kuechenform& form)
        : con(connect(dir.filePath(QStringLiteral("zelvo.sqlite3")))) {
        ensure_schema(con);
        std::mt19937 zufall(form.saat);
        const auto gleich = [&](double a, double b) {
            return std::uniform_real_distribution<double>(a, b)(zufall);
        };
        const auto ganz = [&](int a, int b) {
            return std::uniform_int_distribution<int>(a, b)(zufall);
        };
        const auto wahr = [&](double p) { return gleich(0, 1) < p; };

        zelvo::Schreibtransaktion tx(con);
        // Ingredients: kg, l, Stück and a few priced by the g.
        struct Zutatenart {
            const char* einheit;
            double stueckgewicht;
        };
        std::vector<Zutatenart> zutaten;
        zelvo::Anweisung zutat(con, "INSERT INTO zutat (id, name, einheit, preis_pro_einheit, "
                                    "ausbeute, stueckgewicht, allergene, zusatzstoffe) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 1; i <= form.zutaten; ++i) {
            const double art = gleich(0, 1);
            const char* einheit = art < 0.55 ? "kg" : art < 0.75 ? "l" : art < 0.95 ? "Stück" : "g";
            double preis = gleich(0.4, 30);
            if (einheit == std::string("g"))
                preis /= 1000;
            double stueckgewicht = 0;
            if ((einheit == std::string("Stück") && wahr(0.7)) ||
                (einheit == std::string("kg") && wahr(0.3)))
                stueckgewicht = gleich(0.01, 0.5);
            const double ausbeute = wahr(0.25) ? gleich(55, 97) : 100;
            quint16 allergene = 0;
            if (wahr(0.4))
                for (int k = ganz(1, 2); k > 0; --k)
                    allergene |= static_cast<quint16>(1u << ganz(0, 13));
            const quint16 zusatzstoffe = wahr(0.1) ? static_cast<quint16>(1u << ganz(0, 11)) : 0;
            zutat.binde(1, static_cast<std::int64_t>(i));
            zutat.binde(2, "Zutat " + std::to_string(i));
            zutat.binde(3, einheit);
            zutat.binde(4, preis);
            zutat.binde(5, ausbeute);
            if (stueckgewicht > 0)
                zutat.binde(6, stueckgewicht);
            else
                zutat.binde(6);
            zutat.binde(7, allergene_text(allergene).toStdString());
            zutat.binde(8, zusatzstoffe_text(zusatzstoffe).toStdString());
            zutat.ausfuehren();
            zutat.zuruecksetzen();
            zutaten.push_back({einheit, stueckgewicht});
            preise.push_back(preis);
        }
        weit_genutzt = 1;

        // A line's unit and quantity for what it uses, by the mix of the form.
        std::discrete_distribution<int> mix(form.einheitenmix.begin(), form.einheitenmix.end());
        struct Geschrieben {
            std::string einheit;
            double menge;
        };
        const auto schreibe = [&](const std::string& ziel, double stueckgewicht) -> Geschrieben {
            const int wie = mix(zufall);
            const bool masse = ziel == "kg" || ziel == "g";
            const bool volumen = ziel == "l";
            const bool stueck = ziel == "Stück" || ziel == "Portion";
            if (wie == 1 && (masse || (stueck && stueckgewicht > 0)))
                return {"g", std::round(gleich(5, 300))};
            if (wie == 1 && volumen)
                return {"ml", std::round(gleich(10, 500))};
            if (wie == 2 && masse)
                return {"kg", std::round(gleich(0.01, 0.5) * 1000) / 1000};
            if (wie == 2 && volumen)
                return {"l", std::round(gleich(0.05, 0.5) * 100) / 100};
            if (wie == 3 && (stueck || stueckgewicht > 0))
                return {ziel == "Portion" && wahr(0.5) ? "Portion" : "Stück",
                        static_cast<double>(ganz(1, 6))};
            if (ziel == "g")
                return {"", std::round(gleich(5, 300))};
            if (stueck)
                return {"", static_cast<double>(ganz(1, 4))};
            return {"", std::round(gleich(0.01, 0.4) * 1000) / 1000};
        };

        zelvo::Anweisung gericht(con, "INSERT INTO gericht (id, name, verkaufspreis, "
                                      "ergibt_menge, ergibt_einheit) VALUES (?, ?, ?, ?, ?)");
        zelvo::Anweisung zeile(con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge, "
                                    "einheit) VALUES (?, ?, ?, ?)");
        zelvo::Anweisung grundzeile(con, "INSERT INTO rezeptzeile_grundrezept (gericht_id, "
                                         "grundrezept_id, menge, einheit) VALUES (?, ?, ?, ?)");
        const auto zutatenzeile = [&](qint64 rezept, qint64 z) {
            const Zutatenart& art = zutaten[static_cast<std::size_t>(z - 1)];
            const Geschrieben g = schreibe(art.einheit, art.stueckgewicht);
            zeile.binde(1, static_cast<std::int64_t>(rezept));
            zeile.binde(2, static_cast<std::int64_t>(z));
            zeile.binde(3, g.menge);
            zeile.binde(4, g.einheit);
            zeile.ausfuehren();
            zeile.zuruecksetzen();
        };
        struct Grundrezept {
            qint64 id;
            std::string einheit;
            int tiefe;
        };
        std::vector<std::vector<Grundrezept>> etagen;
        const auto grundrezeptzeile = [&](qint64 rezept, const Grundrezept& g) {
            const Geschrieben w = schreibe(g.einheit, 0);
            grundzeile.binde(1, static_cast<std::int64_t>(rezept));
            grundzeile.binde(2, static_cast<std::int64_t>(g.id));
            grundzeile.binde(3, w.menge);
            grundzeile.binde(4, w.einheit);
            grundzeile.ausfuehren();
            grundzeile.zuruecksetzen();
        };
        const auto irgendeine_zutat = [&] {
            // A kitchen's staples are in most recipes: a tenth of the lines use the first
            // fifty ingredients, the first one most of all.
            if (wahr(0.04))
                return qint64(1);
            if (wahr(0.1))
                return qint64(ganz(2, 50));
            return qint64(ganz(51, form.zutaten));
        };
        qint64 id = 0;
        // The ingredient used only at the bottom of the deepest chain, written once.
        tief_genutzt = form.zutaten;
        for (std::size_t e = 0; e < form.etagen.size(); ++e) {
            etagen.emplace_back();
            for (int n = 0; n < form.etagen[e]; ++n) {
                const double art = gleich(0, 1);
                const std::string einheit = art < 0.4 ? "kg" : art < 0.75 ? "l" : "Portion";
                const double menge =
                    einheit == "Portion" ? ganz(4, 20) : std::round(gleich(1, 5) * 10) / 10;
                gericht.binde(1, static_cast<std::int64_t>(++id));
                gericht.binde(2, "Grundrezept " + std::to_string(id));
                gericht.binde(3, 0.0);
                gericht.binde(4, menge);
                gericht.binde(5, einheit);
                gericht.ausfuehren();
                gericht.zuruecksetzen();
                const int zeilen = ganz(form.zeilen_min, form.zeilen_max);
                int tiefe = 1;
                for (int k = 0; k < zeilen; ++k) {
                    if (e > 0 && (k == 0 || wahr(form.anteil_grundrezeptzeilen))) {
                        // The first line from the floor right below, the others from any.
                        const std::size_t etage =
                            k == 0 ? e - 1 : static_cast<std::size_t>(ganz(0, int(e) - 1));
                        const Grundrezept& g = etagen[etage][static_cast<std::size_t>(
                            ganz(0, int(etagen[etage].size()) - 1))];
                        grundrezeptzeile(id, g);
                        tiefe = std::max(tiefe, g.tiefe + 1);
                    } else {
                        qint64 z = irgendeine_zutat();
                        if (z == tief_genutzt)
                            z = tief_genutzt - 1;
                        zutatenzeile(id, z);
                    }
                }
                if (e == 0 && n == 0)
                    zutatenzeile(id, tief_genutzt);
                etagen.back().push_back({id, einheit, tiefe});
            }
        }
        // The chain above the bottom recipe with the deep ingredient: one of each floor.
        for (std::size_t e = 1; e < etagen.size(); ++e)
            grundrezeptzeile(etagen[e].front().id, etagen[e - 1].front());

        for (int n = 0; n < form.gerichte; ++n) {
            gericht.binde(1, static_cast<std::int64_t>(++id));
            gericht.binde(2, "Gericht " + std::to_string(id));
            gericht.binde(3, std::round(gleich(8, 35) * 10) / 10);
            gericht.binde(4, 0.0);
            gericht.binde(5, "");
            gericht.ausfuehren();
            gericht.zuruecksetzen();
            const int zeilen = ganz(form.zeilen_min, form.zeilen_max);
            int tiefe = 0;
            for (int k = 0; k < zeilen; ++k) {
                if (wahr(form.anteil_grundrezeptzeilen)) {
                    const std::size_t etage =
                        static_cast<std::size_t>(ganz(0, int(etagen.size()) - 1));
                    const Grundrezept& g =
                        etagen[etage]
                              [static_cast<std::size_t>(ganz(0, int(etagen[etage].size()) - 1))];
                    grundrezeptzeile(id, g);
                    tiefe = std::max(tiefe, g.tiefe + 1);
                } else {
                    qint64 z = irgendeine_zutat();
                    if (z == tief_genutzt)
                        z = tief_genutzt - 1;
                    zutatenzeile(id, z);
                }
            }
            if (n == 0) {
                // One dish on top of the chain with the deep ingredient.
                grundrezeptzeile(id, etagen.back().front());
                tiefe = std::max<int>(tiefe, int(etagen.size()) + 1);
            }
            if (tiefe > tiefe_des_gerichts) {
                tiefe_des_gerichts = tiefe;
                tiefes_gericht = id;
            }
        }
        tx.commit();
    }
};

} // namespace zelvo::bench

#include "motor.h"

#include "anweisung.h"
#include "dialekt_postgresql.h"
#include "transaktion.h"

#include <libpq-fe.h>
#include <openssl/ssl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <limits>
#include <optional>
#include <thread>
#include <unordered_map>

namespace zelvo {

namespace {

struct Ergebnisfreigabe {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Ergebnis = std::unique_ptr<PGresult, Ergebnisfreigabe>;

struct Verbindungsende {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Pgverbindung = std::unique_ptr<PGconn, Verbindungsende>;

std::string ohne_rand(std::string text) {
    const auto leer = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && leer(static_cast<unsigned char>(text.back())))
        text.pop_back();
    const auto anfang = std::find_if_not(text.begin(), text.end(), [&](char c) {
        return leer(static_cast<unsigned char>(c));
    });
    return std::string(anfang, text.end());
}

// The types the parameters are announced with, so that "? IS NULL", COALESCE(?, …) and
// VALUES know theirs; 0 lets the server infer one for a NULL.
constexpr Oid INT8 = 20;
constexpr Oid FLOAT8 = 701;
constexpr Oid TEXT = 25;

Oid typ_von(const Parameter& wert) {
    switch (wert.index()) {
    case 1:
        return INT8;
    case 2:
        return FLOAT8;
    case 3:
        return TEXT;
    default:
        return 0;
    }
}

char typzeichen(Oid typ) {
    return typ == INT8 ? 'i' : typ == FLOAT8 ? 'f' : typ == TEXT ? 't' : 'n';
}

// A number as text that reads back as the same double: the shortest that does.
std::string als_text(double wert) {
    char puffer[32];
    const auto [ende, fehler] = std::to_chars(std::begin(puffer), std::end(puffer), wert);
    (void)fehler;
    return std::string(puffer, ende);
}

std::string als_text(std::int64_t wert) {
    char puffer[24];
    const auto [ende, fehler] = std::to_chars(std::begin(puffer), std::end(puffer), wert);
    (void)fehler;
    return std::string(puffer, ende);
}

double lies_kommazahl(std::string_view text) {
    if (text.empty())
        return 0;
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    if (text == "t" || text == "f")
        return text == "t" ? 1 : 0;
    double wert = 0;
    std::from_chars(text.data(), text.data() + text.size(), wert);
    return wert;
}

std::int64_t lies_ganzzahl(std::string_view text) {
    if (text == "t" || text == "f")
        return text == "t" ? 1 : 0;
    std::int64_t wert = 0;
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    // A sum or an average comes as a numeric; SQLite cuts it to its whole part.
    if (fehler != std::errc() || ende != text.data() + text.size()) {
        const double zahl = lies_kommazahl(text);
        return std::isfinite(zahl) ? static_cast<std::int64_t>(zahl) : 0;
    }
    return wert;
}

using Uhr = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the motor sets for a statement on the server where the connection string says nothing.
constexpr milliseconds VORGABE_ANWEISUNGSGRENZE{60'000};
// Beyond the server's own limit on a statement, what its answer may take on the way; past
// both, a server that has not answered is asked to cancel, and given a little more.
constexpr milliseconds SPIELRAUM{5'000};
constexpr milliseconds ABBRUCHGRENZE{2'000};
constexpr milliseconds NACHFRIST{3'000};

// statement_timeout as SHOW gives it: "0", "1500ms", "60s", "2min", "1h", "1d".
milliseconds dauer_aus(std::string_view text) {
    std::int64_t zahl = 0;
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), zahl);
    if (fehler != std::errc())
        return VORGABE_ANWEISUNGSGRENZE;
    const std::string_view einheit(ende,
                                   static_cast<std::size_t>(text.data() + text.size() - ende));
    const std::int64_t faktor = einheit == "s"     ? 1'000
                                : einheit == "min" ? 60'000
                                : einheit == "h"   ? 3'600'000
                                : einheit == "d"   ? 86'400'000
                                                   : 1;
    return milliseconds(zahl * faktor);
}

// libpq's cancel request is a connection of its own that waits as long as the server lets
// it; a machine that has stopped answering keeps it waiting, so it runs apart and is given
// up on after its limit (the thread then ends whenever the request does).
bool abbrechen_lassen(PGconn* con) {
    std::shared_ptr<PGcancel> abbruch(PQgetCancel(con), PQfreeCancel);
    if (!abbruch)
        return false;
    auto erledigt = std::make_shared<std::promise<bool>>();
    std::future<bool> ausgang = erledigt->get_future();
    std::thread([abbruch, erledigt] {
        char grund[256];
        erledigt->set_value(PQcancel(abbruch.get(), grund, sizeof grund) == 1);
    }).detach();
    return ausgang.wait_for(ABBRUCHGRENZE) == std::future_status::ready && ausgang.get();
}

// Bytes TLS has taken off the socket but libpq not yet read: the socket shows nothing of them.
bool entschluesselt_wartend(PGconn* con) {
    if (PQsslInUse(con) != 1)
        return false;
    const auto* ssl = static_cast<const SSL*>(PQsslStruct(con, "OpenSSL"));
    return ssl && SSL_pending(ssl) > 0;
}

bool schreibt(const PGresult* r) {
    const char* befehl = PQcmdStatus(const_cast<PGresult*>(r));
    for (const char* art : {"INSERT", "UPDATE", "DELETE", "MERGE", "COPY"})
        if (std::strncmp(befehl, art, std::strlen(art)) == 0)
            return true;
    return false;
}

class PostgresqlMotor;

class PostgresqlAnweisung final : public Motoranweisung {
public:
    PostgresqlAnweisung(PostgresqlMotor& motor, std::shared_ptr<const dialekt::Uebersetzung> sql)
        : motor(motor)
        , sql(std::move(sql))
        , werte(static_cast<std::size_t>(this->sql->parameterzahl)) {}

    void binde(int stelle, Parameter wert) override;
    bool schritt() override;
    int ausfuehren() override;
    void zuruecksetzen() override {
        ergebnis.reset();
        gelaufen = false;
        zeile = -1;
    }
    int spaltenzahl() const override { return ergebnis ? PQnfields(ergebnis.get()) : 0; }
    int spalte_nach_name(std::string_view name) const override {
        for (int i = 0; i < spaltenzahl(); ++i)
            if (name == PQfname(ergebnis.get(), i))
                return i;
        return -1;
    }
    bool ist_null(int spalte) const override {
        return PQgetisnull(steht(), zeile, spalte) == 1;
    }
    std::int64_t ganzzahl(int spalte) const override { return lies_ganzzahl(bytes(spalte)); }
    double kommazahl(int spalte) const override { return lies_kommazahl(bytes(spalte)); }
    std::string_view bytes(int spalte) const override {
        const PGresult* r = steht();
        if (spalte < 0 || spalte >= PQnfields(r))
            throw std::out_of_range("Die Abfrage hat keine Spalte " + std::to_string(spalte) + ".");
        return {PQgetvalue(r, zeile, spalte),
                static_cast<std::size_t>(PQgetlength(r, zeile, spalte))};
    }

    const dialekt::Uebersetzung& uebersetzung() const { return *sql; }
    const std::vector<Parameter>& parameter() const { return werte; }
    void nimm(Ergebnis r) {
        ergebnis = std::move(r);
        zeile = -1;
    }

private:
    const PGresult* steht() const {
        if (!ergebnis || zeile < 0 || zeile >= PQntuples(ergebnis.get()))
            throw std::logic_error("Die Abfrage steht auf keiner Zeile.");
        return ergebnis.get();
    }

    PostgresqlMotor& motor;
    std::shared_ptr<const dialekt::Uebersetzung> sql;
    std::vector<Parameter> werte;
    Ergebnis ergebnis;
    bool gelaufen = false;
    int zeile = -1;
};

class PostgresqlMotor final : public Motor {
public:
    explicit PostgresqlMotor(Pgverbindung verbindung)
        : con(std::move(verbindung))
        , eigene_pid(PQbackendPID(con.get())) {
        // Notices ("there is no transaction in progress") are no failures; libpq would print
        // them on the terminal.
        PQsetNoticeReceiver(con.get(), [](void*, const PGresult*) {}, nullptr);
        // Nothing waits inside libpq: sending never blocks, and every answer is waited for
        // in warte(), which gives up on a server that stopped answering.
        if (PQsetnonblocking(con.get(), 1) != 0)
            abgebrochen();
        // The limit the server puts on a statement, as the connection string may have set
        // it. None at all (0) is waited for as the motor's own: a server that never answers
        // must not hold the window without end either.
        const Ergebnis grenze =
            befehl(std::string("LISTEN ") + dialekt::KANAL + "; SHOW statement_timeout");
        milliseconds anweisungsgrenze = grenze && PQntuples(grenze.get()) == 1
                                            ? dauer_aus(PQgetvalue(grenze.get(), 0, 0))
                                            : VORGABE_ANWEISUNGSGRENZE;
        if (anweisungsgrenze <= milliseconds(0))
            anweisungsgrenze = VORGABE_ANWEISUNGSGRENZE;
        geduld = anweisungsgrenze + SPIELRAUM;
    }

    Datenbankart art() const override { return Datenbankart::Server; }

    std::unique_ptr<Motoranweisung> bereite(const std::string& sql) override {
        return std::make_unique<PostgresqlAnweisung>(*this, uebersetzt(sql));
    }

    void ausfuehren(const std::string& sql) override {
        const dialekt::Sicherungspunktbefehl punkt = dialekt::lies_sicherungspunkt(sql);
        switch (punkt.art) {
        case dialekt::Sicherungspunktbefehl::Setzen:
            if (!in_transaktion) {
                befehl("BEGIN");
                in_transaktion = true;
                durch_sicherungspunkt = true;
                sicherungspunkte.clear();
            }
            befehl(sql);
            sicherungspunkte.push_back(punkt.name);
            return;
        case dialekt::Sicherungspunktbefehl::Freigeben: {
            const auto it =
                std::find(sicherungspunkte.rbegin(), sicherungspunkte.rend(), punkt.name);
            if (it != sicherungspunkte.rend())
                sicherungspunkte.erase(std::prev(it.base()), sicherungspunkte.end());
            if (durch_sicherungspunkt && sicherungspunkte.empty() && in_transaktion) {
                // The outermost one, which stood for the transaction.
                in_transaktion = false;
                durch_sicherungspunkt = false;
                befehl("COMMIT", true);
                return;
            }
            befehl(sql);
            return;
        }
        case dialekt::Sicherungspunktbefehl::Zuruecksetzen:
        case dialekt::Sicherungspunktbefehl::Keiner:
            break;
        }
        befehl(uebersetzt(sql)->sql);
    }

    void beginne(Transaktionsart art) override {
        if (in_transaktion)
            throw Serverfehler("25001", "Es läuft bereits eine Transaktion.");
        befehl(art == Transaktionsart::Serialisierbar ? "BEGIN ISOLATION LEVEL SERIALIZABLE"
                                                      : "BEGIN");
        in_transaktion = true;
        durch_sicherungspunkt = false;
        sicherungspunkte.clear();
    }
    void bestaetige() override {
        // A failed COMMIT has ended the transaction too.
        in_transaktion = false;
        sicherungspunkte.clear();
        befehl("COMMIT", true);
    }
    void verwirf() override {
        in_transaktion = false;
        sicherungspunkte.clear();
        if (sammeln) {
            // The failure that leads here is known already; what the rest brought is not
            // needed for rolling back.
            try {
                leere();
            } catch (...) {
            }
        }
        befehl("ROLLBACK", true);
    }

    Datenstand stand() override {
        // An answer of the server brings what other backends told before it; outside a
        // transaction (where nothing is told) and between collected statements only.
        if (!in_transaktion && !sammeln)
            befehl("SELECT 1");
        else
            lies_meldungen();
        return {fremd, eigen};
    }

    bool schreibgeschuetzt() override {
        const Ergebnis r = befehl(
            "SELECT pg_is_in_recovery() OR current_setting('transaction_read_only') = 'on' OR "
            "(to_regclass('zutat') IS NOT NULL AND NOT (has_table_privilege('zutat', 'INSERT') "
            "AND has_table_privilege('zutat', 'UPDATE') AND "
            "has_table_privilege('zutat', 'DELETE')))");
        return r && PQntuples(r.get()) == 1 && std::string_view(PQgetvalue(r.get(), 0, 0)) == "t";
    }

    int meldungssocket() const override { return PQsocket(con.get()); }

    std::vector<std::string> neue_meldungen() override {
        if (PQconsumeInput(con.get()) == 0)
            abgebrochen();
        lies_meldungen();
        return std::exchange(gemeldet, {});
    }

    void ids_nachfuehren(const std::string& tabelle) override {
        if (!dialekt::hat_ids(tabelle))
            throw std::invalid_argument("Die Tabelle „" + tabelle + "“ hat keine Ids.");
        befehl("SELECT setval(pg_get_serial_sequence('" + tabelle + "', 'id'), " +
               "COALESCE((SELECT max(id) FROM " + tabelle + "), 0) + 1, false)");
    }

    void sammeln_beginnen() override {
        if (sammeln)
            throw std::logic_error("Es wird bereits gesammelt.");
        pruefe_verbindung();
        if (PQenterPipelineMode(con.get()) != 1)
            abgebrochen();
        sammeln = true;
    }

    void sammeln_beenden() override {
        if (!sammeln)
            return;
        std::exception_ptr fehler;
        try {
            leere();
        } catch (...) {
            fehler = std::current_exception();
        }
        sammeln = false;
        PQexitPipelineMode(con.get());
        if (fehler)
            std::rethrow_exception(fehler);
    }

    std::int64_t rundreisen() const override { return reisen; }

    // Runs a prepared statement of the stores, or sends it on while collecting.
    void fuehre(PostgresqlAnweisung& anweisung, bool abfrage) {
        pruefe_verbindung();
        const std::vector<Parameter>& werte = anweisung.parameter();
        std::vector<Oid> typen;
        std::string signatur;
        std::vector<std::string> texte(werte.size());
        std::vector<const char*> zeiger(werte.size(), nullptr);
        for (std::size_t i = 0; i < werte.size(); ++i) {
            typen.push_back(typ_von(werte[i]));
            signatur += typzeichen(typen.back());
            if (const auto* z = std::get_if<std::int64_t>(&werte[i]))
                texte[i] = als_text(*z);
            else if (const auto* d = std::get_if<double>(&werte[i]))
                texte[i] = als_text(*d);
            else if (const auto* t = std::get_if<std::string>(&werte[i]))
                texte[i] = *t;
            if (werte[i].index() != 0)
                zeiger[i] = texte[i].c_str();
        }
        const std::string schluessel = anweisung.uebersetzung().sql + '\x1f' + signatur;
        const int anzahl = static_cast<int>(werte.size());
        auto gefunden = vorbereitet.find(schluessel);
        if (!sammeln) {
            // Statements with their values written into the text would each stay prepared
            // for the connection's life.
            if (gefunden == vorbereitet.end() && vorbereitet.size() >= 1000) {
                befehl("DEALLOCATE ALL");
                vorbereitet.clear();
                gefunden = vorbereitet.end();
            }
            if (gefunden == vorbereitet.end()) {
                const std::string name = "z" + std::to_string(++namen);
                const auto bereite_vor = [&] {
                    if (PQsendPrepare(con.get(), name.c_str(), anweisung.uebersetzung().sql.c_str(),
                                      anzahl, typen.data()) != 1)
                        abgebrochen();
                    ++reisen;
                    return ganze_antwort();
                };
                Ergebnis r = bereite_vor();
                // A NULL where nothing tells its type ("? IS NULL") is taken as text.
                if (PQresultStatus(r.get()) == PGRES_FATAL_ERROR &&
                    std::string_view(PQresultErrorField(r.get(), PG_DIAG_SQLSTATE)
                                         ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE)
                                         : "") == "42P18" &&
                    std::find(typen.begin(), typen.end(), 0) != typen.end()) {
                    std::replace(typen.begin(), typen.end(), Oid(0), TEXT);
                    r = bereite_vor();
                }
                pruefe(r);
                gefunden = vorbereitet.emplace(schluessel, Vorbereitung{name, true}).first;
            }
            if (PQsendQueryPrepared(con.get(), gefunden->second.name.c_str(), anzahl, zeiger.data(),
                                    nullptr, nullptr, 0) != 1)
                abgebrochen();
            ++reisen;
            Ergebnis r = ganze_antwort();
            pruefe(r);
            anweisung.nimm(std::move(r));
            return;
        }
        if (gefunden == vorbereitet.end()) {
            const std::string name = "z" + std::to_string(++namen);
            if (PQsendPrepare(con.get(), name.c_str(), anweisung.uebersetzung().sql.c_str(), anzahl,
                              typen.data()) != 1)
                abgebrochen();
            gefunden = vorbereitet.emplace(schluessel, Vorbereitung{name, false}).first;
            ausstehend.push_back({Auftrag::Vorbereiten, schluessel, nullptr});
        }
        if (PQsendQueryPrepared(con.get(), gefunden->second.name.c_str(), anzahl, zeiger.data(),
                                nullptr, nullptr, 0) != 1)
            abgebrochen();
        if (!abfrage) {
            ausstehend.push_back({Auftrag::Ausfuehren, {}, nullptr});
            anweisung.nimm(nullptr);
            return;
        }
        ausstehend.push_back({Auftrag::Abfrage, {}, &anweisung});
        leere();
    }

private:
    struct Vorbereitung {
        std::string name;
        bool bereit = false; // false while its answer is outstanding
    };
    struct Auftrag {
        enum Art { Vorbereiten, Ausfuehren, Abfrage } art;
        std::string schluessel;
        PostgresqlAnweisung* ziel;
    };

    std::shared_ptr<const dialekt::Uebersetzung> uebersetzt(const std::string& sql) {
        auto it = uebersetzungen.find(sql);
        if (it == uebersetzungen.end() && uebersetzungen.size() >= 4000)
            uebersetzungen.clear();
        if (it == uebersetzungen.end())
            it = uebersetzungen
                     .emplace(sql, std::make_shared<const dialekt::Uebersetzung>(
                                       dialekt::uebersetze(sql)))
                     .first;
        return it->second;
    }

    void pruefe_verbindung() {
        if (PQstatus(con.get()) == CONNECTION_BAD)
            abgebrochen();
    }

    [[noreturn]] void abgebrochen() {
        sammeln = false;
        in_transaktion = false;
        durch_sicherungspunkt = false;
        sicherungspunkte.clear();
        ausstehend.clear();
        if (!con)
            throw Serverfehler("08006", verstummt);
        std::string grund = ohne_rand(PQerrorMessage(con.get()));
        throw Serverfehler("08006", "Die Verbindung zum Server ist abgebrochen" +
                                        (grund.empty() ? std::string(".") : ": " + grund));
    }

    Serverfehler fehler_aus(const PGresult* r) {
        const char* zustand = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        if (!zustand || !*zustand) {
            if (PQstatus(con.get()) == CONNECTION_BAD)
                abgebrochen();
            const std::string text = ohne_rand(r ? PQresultErrorMessage(r) : "");
            return Serverfehler("XX000", text.empty() ? ohne_rand(PQerrorMessage(con.get()))
                                                      : text);
        }
        std::string text = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)
                               ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)
                               : "";
        if (const char* genauer = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
            text += std::string(" (") + genauer + ")";
        return Serverfehler(zustand, text);
    }

    // A statement's answer: rows or done, else its failure thrown.
    void pruefe(const Ergebnis& r) {
        lies_meldungen();
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            if (schreibt(r.get()))
                eigen += lies_ganzzahl(PQcmdTuples(r.get()));
            return;
        }
        throw fehler_aus(r.get());
    }

    // The one place that waits for the server: until libpq holds the next answer whole (or
    // knows the connection broke, which PQgetResult then tells). A server silent past the
    // limit it puts on a statement, and some seconds more, is asked to cancel; silent still,
    // it is given up on and the connection closed, so that the server, should it wake,
    // rolls back what the connection had begun and nothing stays half-written.
    void warte() {
        Uhr::time_point frist = Uhr::now() + geduld;
        bool abbruch_verlangt = false;
        for (;;) {
            if (PQstatus(con.get()) == CONNECTION_BAD)
                return;
            const int unversandt = PQflush(con.get());
            if (unversandt < 0)
                return;
            if (unversandt == 0 && PQisBusy(con.get()) == 0)
                return;
            if (entschluesselt_wartend(con.get())) {
                if (PQconsumeInput(con.get()) == 0)
                    return;
                continue;
            }
            const Uhr::time_point jetzt = Uhr::now();
            if (jetzt >= frist) {
                if (abbruch_verlangt)
                    verstummt_aufgeben();
                abbruch_verlangt = true;
                abbrechen_lassen(con.get());
                frist = Uhr::now() + NACHFRIST;
                continue;
            }
            pollfd warten_auf{PQsocket(con.get()),
                              static_cast<short>(POLLIN | (unversandt == 1 ? POLLOUT : 0)), 0};
            const auto rest = std::chrono::ceil<milliseconds>(frist - jetzt);
            const int bereit = poll(&warten_auf, 1, static_cast<int>(rest.count()));
            if (bereit < 0 && errno != EINTR)
                verstummt_aufgeben();
            if (bereit > 0 && (warten_auf.revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) &&
                PQconsumeInput(con.get()) == 0)
                return;
        }
    }

    [[noreturn]] void verstummt_aufgeben() {
        const auto sekunden = std::chrono::ceil<std::chrono::seconds>(geduld + NACHFRIST);
        verstummt = "Der Datenbankserver antwortet nicht mehr: nach " +
                    std::to_string(sekunden.count()) +
                    " Sekunden ohne Antwort wurde die Verbindung getrennt; was gerade "
                    "gespeichert werden sollte, ist nicht gespeichert.";
        con.reset();
        abgebrochen();
    }

    Ergebnis naechste_antwort() {
        warte();
        return Ergebnis(PQgetResult(con.get()));
    }

    // All that one statement sent brings: its last result, or the first failure among them.
    Ergebnis ganze_antwort() {
        Ergebnis letzte;
        while (Ergebnis r = naechste_antwort()) {
            const ExecStatusType status = PQresultStatus(r.get());
            if (letzte && status != PGRES_FATAL_ERROR &&
                PQresultStatus(letzte.get()) == PGRES_FATAL_ERROR)
                continue;
            letzte = std::move(r);
        }
        return letzte;
    }

    // A statement without parameters, in the simple protocol (several in one text) or, while
    // collecting, sent on; `warten` waits for it and every answer before it even then.
    Ergebnis befehl(const std::string& sql, bool warten = false) {
        pruefe_verbindung();
        if (!sammeln) {
            if (PQsendQuery(con.get(), sql.c_str()) != 1)
                abgebrochen();
            ++reisen;
            Ergebnis r = ganze_antwort();
            pruefe(r);
            return r;
        }
        if (PQsendQueryParams(con.get(), sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) !=
            1)
            abgebrochen();
        ausstehend.push_back({Auftrag::Ausfuehren, {}, nullptr});
        if (warten)
            leere();
        return nullptr;
    }

    // Waits for every answer outstanding while collecting; throws the first failure.
    void leere() {
        if (ausstehend.empty())
            return;
        if (PQpipelineSync(con.get()) != 1)
            abgebrochen();
        ++reisen;
        std::optional<Serverfehler> erster;
        bool synchron = false;
        int leer = 0;
        while (!synchron) {
            Ergebnis r = naechste_antwort();
            if (!r) {
                if (PQstatus(con.get()) == CONNECTION_BAD || ++leer > 1)
                    abgebrochen();
                continue;
            }
            leer = 0;
            const ExecStatusType status = PQresultStatus(r.get());
            if (status == PGRES_PIPELINE_SYNC) {
                synchron = true;
                continue;
            }
            if (ausstehend.empty())
                continue;
            const Auftrag auftrag = std::move(ausstehend.front());
            ausstehend.pop_front();
            const bool gut = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
            if (auftrag.art == Auftrag::Vorbereiten) {
                if (gut)
                    vorbereitet[auftrag.schluessel].bereit = true;
                else
                    vorbereitet.erase(auftrag.schluessel);
            }
            if (gut) {
                if (schreibt(r.get()))
                    eigen += lies_ganzzahl(PQcmdTuples(r.get()));
                if (auftrag.art == Auftrag::Abfrage)
                    auftrag.ziel->nimm(std::move(r));
            } else if (status != PGRES_PIPELINE_ABORTED && !erster) {
                erster = fehler_aus(r.get());
            }
        }
        ausstehend.clear();
        lies_meldungen();
        if (erster)
            throw *erster;
    }

    void lies_meldungen() {
        while (PGnotify* meldung = PQnotifies(con.get())) {
            if (meldung->be_pid != eigene_pid) {
                ++fremd;
                const std::string tabelle = meldung->extra;
                if (std::find(gemeldet.begin(), gemeldet.end(), tabelle) == gemeldet.end())
                    gemeldet.push_back(tabelle);
            }
            PQfreemem(meldung);
        }
    }

    // Null once given up on for not answering; then every call throws `verstummt`.
    Pgverbindung con;
    std::string verstummt;
    milliseconds geduld = VORGABE_ANWEISUNGSGRENZE + SPIELRAUM;
    const int eigene_pid;
    std::unordered_map<std::string, std::shared_ptr<const dialekt::Uebersetzung>> uebersetzungen;
    std::unordered_map<std::string, Vorbereitung> vorbereitet;
    std::int64_t namen = 0;
    bool in_transaktion = false;
    // The transaction was opened by a savepoint outside one, and ends with its release.
    bool durch_sicherungspunkt = false;
    std::vector<std::string> sicherungspunkte;
    bool sammeln = false;
    std::deque<Auftrag> ausstehend;
    std::int64_t reisen = 0;
    std::int64_t fremd = 0;
    std::int64_t eigen = 0;
    std::vector<std::string> gemeldet;
};

void PostgresqlAnweisung::binde(int stelle, Parameter wert) {
    if (stelle < 1 || stelle > static_cast<int>(werte.size()))
        throw std::out_of_range("Die Anweisung hat keinen Parameter " + std::to_string(stelle) +
                                ".");
    if (const auto* text = std::get_if<std::string>(&wert);
        text && text->find('\0') != std::string::npos)
        throw std::invalid_argument(
            "Ein Text mit einem Nullzeichen kann auf dem Server nicht gespeichert werden.");
    werte[static_cast<std::size_t>(stelle - 1)] = std::move(wert);
}

bool PostgresqlAnweisung::schritt() {
    if (!gelaufen) {
        gelaufen = true;
        zeile = -1;
        motor.fuehre(*this, true);
    }
    if (!ergebnis || zeile >= PQntuples(ergebnis.get()))
        return false;
    ++zeile;
    return zeile < PQntuples(ergebnis.get());
}

int PostgresqlAnweisung::ausfuehren() {
    gelaufen = true;
    motor.fuehre(*this, false);
    return ergebnis ? static_cast<int>(lies_ganzzahl(PQcmdTuples(ergebnis.get()))) : 0;
}

// The server settings a connection string gives ("options=-c statement_timeout=5000"), between
// the motor's defaults and what it relies on, so that the string's win over the one and not
// over the other. Its own options would otherwise replace all of the motor's.
std::string serveroptionen(const std::string& verbindungstext) {
    std::string gegeben;
    char* fehler = nullptr;
    if (PQconninfoOption* teile = PQconninfoParse(verbindungstext.c_str(), &fehler)) {
        for (const PQconninfoOption* t = teile; t->keyword; ++t)
            if (std::strcmp(t->keyword, "options") == 0 && t->val)
                gegeben = t->val;
        PQconninfoFree(teile);
    }
    // An address libpq cannot read is refused below, with its reason.
    PQfreemem(fehler);
    return "-c statement_timeout=" + std::to_string(VORGABE_ANWEISUNGSGRENZE.count()) + " " +
           gegeben + " -c extra_float_digits=3";
}

} // namespace

std::unique_ptr<Motor> postgresql_motor(const std::string& verbindungstext) {
    // Before the address: settings it may give otherwise. After it: what the motor relies on.
    // A server that stops answering in the middle of a write is given up on after some
    // seconds (keepalives, unacknowledged data); one that holds the connection but answers
    // nothing, after its limit on a statement and a margin (warte()).
    const std::string optionen = serveroptionen(verbindungstext);
    const char* const schluessel[] = {"connect_timeout",
                                      "keepalives",
                                      "keepalives_idle",
                                      "keepalives_interval",
                                      "keepalives_count",
                                      "tcp_user_timeout",
                                      "application_name",
                                      "dbname",
                                      "client_encoding",
                                      "options",
                                      nullptr};
    const char* const werte[] = {"10",    "1",
                                 "5",     "2",
                                 "3",     "10000",
                                 "Zelvo", verbindungstext.c_str(),
                                 "UTF8",  optionen.c_str(),
                                 nullptr};
    Pgverbindung con(PQconnectdbParams(schluessel, werte, 1));
    if (!con)
        throw Serverfehler("08001", "Für die Verbindung zum Server fehlt der Speicher.");
    if (PQstatus(con.get()) != CONNECTION_OK) {
        const std::string grund = ohne_rand(PQerrorMessage(con.get()));
        const bool passwort =
            PQconnectionNeedsPassword(con.get()) == 1 ||
            (PQconnectionUsedPassword(con.get()) == 1 &&
             (grund.find("password") != std::string::npos ||
              grund.find("Passwort") != std::string::npos));
        throw Serverfehler(passwort ? "28P01" : "08001", grund);
    }
    return std::make_unique<PostgresqlMotor>(std::move(con));
}

Datenbankfehlerart serverfehlerart(const Serverfehler& fehler) {
    const std::string& z = fehler.zustand();
    const auto klasse = [&](const char* k) { return z.rfind(k, 0) == 0; };
    if (klasse("08") || z == "57P01" || z == "57P02" || z == "57P03")
        return Datenbankfehlerart::NichtErreichbar;
    if (z == "40001" || z == "40P01")
        return Datenbankfehlerart::Konflikt;
    if (z == "55P03" || z == "57014")
        return Datenbankfehlerart::Gesperrt;
    if (z == "25006" || z == "42501")
        return Datenbankfehlerart::Schreibgeschuetzt;
    if (z == "53100")
        return Datenbankfehlerart::Voll;
    if (z == "XX001" || z == "XX002")
        return Datenbankfehlerart::Beschaedigt;
    if (z == "58030")
        return Datenbankfehlerart::EinAusgabe;
    if (klasse("28") || z == "3D000")
        return Datenbankfehlerart::NichtZuOeffnen;
    return Datenbankfehlerart::Sonstiger;
}

void richte_server_ein(Verbindung& con) {
    Schreibtransaktion tx(con);
    // Two workstations starting on an empty database at once: the second waits and then
    // finds the schema in place.
    fuehre_aus(con, "SELECT pg_advisory_xact_lock(7234298815117012992)");
    // Only read where it is there: a database open for reading only is still opened.
    const std::int64_t version =
        erste_zahl(con, "SELECT to_regclass('zelvo_schema') IS NOT NULL") != 0
            ? erste_zahl(con, "SELECT COALESCE(MAX(version), 0) FROM zelvo_schema")
            : 0;
    if (version > SCHEMA_VERSION)
        throw std::runtime_error(
            "Die Datenbank auf dem Server wurde von einer neueren Zelvo-Version eingerichtet "
            "(Stand " +
            std::to_string(version) + ", diese Version kennt bis " +
            std::to_string(SCHEMA_VERSION) + "). Bitte Zelvo auf diesem Rechner aktualisieren.");
    if (version == SCHEMA_VERSION) {
        tx.commit();
        return;
    }
    int von = static_cast<int>(version);
    if (version == 0) {
        // Tables of the same names that Zelvo did not set up belong to someone else.
        std::string fremde;
        for (const char* tabelle : dialekt::TABELLEN) {
            Anweisung da(con, "SELECT to_regclass(?) IS NOT NULL");
            da.binde(1, std::string(tabelle));
            if (da.schritt() && da.spalte(0).ganzzahl())
                fremde += (fremde.empty() ? "" : ", ") + std::string(tabelle);
        }
        if (!fremde.empty())
            throw std::runtime_error("Die Datenbank auf dem Server enthält schon Tabellen, die "
                                     "nicht von Zelvo eingerichtet wurden (" +
                                     fremde +
                                     "). Bitte eine leere Datenbank für Zelvo anlegen.");
        fuehre_aus(con, "CREATE TABLE IF NOT EXISTS zelvo_schema (version BIGINT NOT NULL)");
        fuehre_aus(con, dialekt::serverschema());
        von = dialekt::SERVERSCHEMA_VERSION;
    }
    for (int v = von + 1; v <= SCHEMA_VERSION; ++v) {
        const char* erweiterung = dialekt::servererweiterung(v);
        if (!erweiterung)
            throw std::logic_error("Für Stand " + std::to_string(v) +
                                   " des Schemas fehlt die Erweiterung des Servers.");
        fuehre_aus(con, erweiterung);
    }
    fuehre_aus(con, "DELETE FROM zelvo_schema");
    Anweisung merken(con, "INSERT INTO zelvo_schema (version) VALUES (?)");
    merken.binde(1, SCHEMA_VERSION);
    merken.ausfuehren();
    tx.commit();
}

} // namespace zelvo

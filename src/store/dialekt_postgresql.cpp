/*
 * Rewrites SQL written for SQLite so that PostgreSQL takes it, and supplies the tables for an
 * empty server database. A statement is first cut into tokens that together cover its whole text;
 * the translator then walks them once, copying all but the few it replaces, so quoted text and
 * comments come through untouched. The same tokens serve to recognise savepoint commands. The
 * tokens are views into the caller's text, which has to live until the walk is done, while the
 * results own their strings. The schema text is built apart from this, by filling placeholders and
 * appending a trigger for each table.
 */
#include "dialekt_postgresql.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace zelvo::dialekt {

// statement_timestamp() stands still within a statement but moves on within a transaction, where
// now() would keep the time the transaction began. The fixed width, largest unit first, makes
// comparing these texts the same as comparing the times.
const char* const JETZT =
    "to_char(statement_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')";

namespace {

// `text` points into the statement that was cut up and owns nothing. Quotes and dollar marks stay
// part of it, Leer covers comments as well as blanks, and a Zeichen is exactly one byte.
struct Token {
    enum Art { Wort, Zahl, Text, Name, Parameter, Zeichen, Leer } art;
    std::string_view text;
};

// Bytes from 0x80 up count as letters, so a UTF-8 umlaut does not split a word. The casts are
// needed because isalnum is undefined for a negative char.
bool wortzeichen(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Up to the quote that closes it, a doubled one standing for itself.
std::size_t bis_zum_schluss(std::string_view sql, std::size_t i, char zeichen) {
    ++i;
    while (i < sql.size()) {
        if (sql[i] == zeichen) {
            // In 'it''s' the two quotes in the middle are skipped as a pair; stopping at the first
            // would cut the text in two and expose its rest to translation.
            if (i + 1 < sql.size() && sql[i + 1] == zeichen) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // Without a closing quote the rest of the statement belongs to the text, so the caller still
    // moves forward and ends.
    return sql.size();
}

// The length of the mark that opens a dollar-quoted text at `i`, 0 where none does.
std::size_t dollarquote(std::string_view sql, std::size_t i) {
    std::size_t j = i + 1;
    if (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j])))
        return 0; // $1, a parameter
    while (j < sql.size() &&
           (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
        ++j;
    // The length counts both dollar signs: 2 for "$$", 6 for "$name$". A name that no second
    // dollar sign follows is no mark and gives 0.
    return j < sql.size() && sql[j] == '$' ? j - i + 1 : 0;
}

// Tokens follow each other without a gap and none is empty, so joining them gives the statement
// back and the loop ends on any input. The order of the tests matters: digits and dollar quotes
// must be tried before words, because wortzeichen() accepts digits and '$' too.
std::vector<Token> zerlege(std::string_view sql) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        std::size_t ende = i + 1;
        Token::Art art = Token::Zeichen;
        if (std::isspace(static_cast<unsigned char>(c))) {
            while (ende < sql.size() && std::isspace(static_cast<unsigned char>(sql[ende])))
                ++ende;
            art = Token::Leer;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // The newline is left for the next token. It has to survive into the output, or the
            // comment would swallow what follows it.
            ende = sql.find('\n', i);
            ende = ende == std::string_view::npos ? sql.size() : ende;
            art = Token::Leer;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            ende = sql.find("*/", i + 2);
            ende = ende == std::string_view::npos ? sql.size() : ende + 2;
            art = Token::Leer;
        } else if (c == '\'') {
            ende = bis_zum_schluss(sql, i, '\'');
            art = Token::Text;
        } else if (c == '"') {
            ende = bis_zum_schluss(sql, i, '"');
            art = Token::Name;
        } else if (c == '$' && dollarquote(sql, i) > 0) {
            // $$ … $$ or $name$ … $name$: a function's body, taken as it stands.
            const std::string_view marke = sql.substr(i, dollarquote(sql, i));
            // Searching for the whole mark lets a body opened with $name$ contain $$ without
            // ending there.
            const std::size_t zu = sql.find(marke, i + marke.size());
            ende = zu == std::string_view::npos ? sql.size() : zu + marke.size();
            art = Token::Text;
        } else if (c == '?') {
            while (ende < sql.size() && std::isdigit(static_cast<unsigned char>(sql[ende])))
                ++ende;
            art = Token::Parameter;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Letters and dots are taken along, so 1.5, 1e3 and 0x1F are one token each. A signed
            // exponent such as 1e-5 falls into three, which does no harm as they are written out
            // again side by side.
            while (ende < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[ende])) ||
                                         sql[ende] == '.'))
                ++ende;
            art = Token::Zahl;
        } else if (wortzeichen(c)) {
            while (ende < sql.size() && wortzeichen(sql[ende]))
                ++ende;
            art = Token::Wort;
        }
        tokens.push_back({art, sql.substr(i, ende - i)});
        i = ende;
    }
    return tokens;
}

// Compares without regard to upper and lower case. The sizes must be checked first, since
// std::equal reads as many characters from `b` as `a` has.
bool gleich(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// An index past the end is simply no match, so callers can look ahead without checking first. A
// quoted name is never a match, as its kind is Name.
bool ist_wort(const std::vector<Token>& t, std::size_t i, std::string_view wort) {
    return i < t.size() && t[i].art == Token::Wort && gleich(t[i].text, wort);
}

bool ist_zeichen(const std::vector<Token>& t, std::size_t i, char zeichen) {
    return i < t.size() && t[i].art == Token::Zeichen && t[i].text[0] == zeichen;
}

// The words that may follow a whole condition or a table in FROM.
constexpr const char* NACH_AUSDRUCK[] = {
    "AND",   "OR",       "UNION",  "EXCEPT", "INTERSECT", "ORDER", "GROUP", "HAVING", "LIMIT",
    "OFFSET", "RETURNING", "WINDOW", "WHERE",  "JOIN",      "LEFT",  "INNER", "CROSS",  "ON",
    "NATURAL", "FULL",    "RIGHT"};

// Tells a keyword from a name given to a table: in "json_each(?) WHERE" no name follows, in
// "json_each(?) j" one does. A keyword missing from the list would be taken for such a name.
bool schlusswort(const std::vector<Token>& t, std::size_t i) {
    return std::any_of(std::begin(NACH_AUSDRUCK), std::end(NACH_AUSDRUCK),
                       [&](const char* w) { return ist_wort(t, i, w); });
}

// Good for one translation: the parameter count runs on through the walk and is not reset, so a
// second pass would number bare "?" from where the first ended.
class Uebersetzer {
public:
    explicit Uebersetzer(std::string_view sql)
        : t(zerlege(sql)) {}

    Uebersetzung ergebnis() {
        // The walk has to come before `hoechster` is read, as it is what counts the parameters.
        std::string sql = schreibe(0, t.size());
        return {std::move(sql), hoechster};
    }

private:
    // The first token from `i` on that is neither blank nor comment. At the end it gives t.size(),
    // and an index already beyond that comes back as it is.
    std::size_t weiter(std::size_t i) const {
        while (i < t.size() && t[i].art == Token::Leer)
            ++i;
        return i;
    }

    // The bracket that closes the one at `auf`.
    std::size_t schliessende(std::size_t auf) const {
        // Counting starts at the opening bracket itself, so the depth is 1 after the first step
        // and the bracket that brings it back to 0 is the partner. Brackets inside quoted text do
        // not count, being part of a Text token.
        int tiefe = 0;
        for (std::size_t i = auf; i < t.size(); ++i) {
            if (ist_zeichen(t, i, '('))
                ++tiefe;
            else if (ist_zeichen(t, i, ')') && --tiefe == 0)
                return i;
        }
        throw std::invalid_argument("Eine Klammer der Anweisung schließt nicht.");
    }

    // Writes the tokens from `von` up to, not including, `bis`. It calls itself for the argument
    // of json_each; `hoechster` is shared by both levels, so numbering continues in reading order.
    // Looking ahead may go past `bis`, which lets a nested part see the bracket that ends it.
    std::string schreibe(std::size_t von, std::size_t bis) {
        std::string aus;
        for (std::size_t i = von; i < bis; ++i) {
            const Token& k = t[i];
            if (k.art == Token::Parameter) {
                // "a = ? AND b = ?3 AND c = ?" becomes $1, $3 and $4: the first "?" follows 0,
                // "?3" lifts the highest to 3, and the last takes the one after it. The parameter
                // count is then 4, though $2 is not used.
                int nummer = hoechster + 1;
                if (k.text.size() > 1)
                    nummer = std::stoi(std::string(k.text.substr(1)));
                hoechster = std::max(hoechster, nummer);
                aus += '$' + std::to_string(nummer);
                continue;
            }
            if (k.art != Token::Wort) {
                aus += k.text;
                continue;
            }
            // Only the call with the single argument 'now' is replaced. With a further argument a
            // comma stands where the bracket should, and the word is copied unchanged at the end
            // of the loop. The quotes are part of the token, hence the comparison with "'now'".
            if (gleich(k.text, "datetime")) {
                const std::size_t auf = weiter(i + 1);
                const std::size_t wert = weiter(auf + 1);
                const std::size_t zu = weiter(wert + 1);
                if (ist_zeichen(t, auf, '(') && wert < t.size() && t[wert].art == Token::Text &&
                    gleich(t[wert].text, "'now'") && ist_zeichen(t, zu, ')')) {
                    aus += JETZT;
                    // The loop's own step then goes past the closing bracket.
                    i = zu;
                    continue;
                }
            } else if (gleich(k.text, "json_each")) {
                const std::size_t auf = weiter(i + 1);
                if (ist_zeichen(t, auf, '(')) {
                    const std::size_t zu = schliessende(auf);
                    // "json_each(?1)" becomes "(SELECT value::bigint AS value FROM
                    // json_array_elements_text(($1)::json)) AS json_each". The elements arrive as
                    // text and are cast so that they compare with BIGINT ids; an element that is
                    // no whole number makes the statement fail.
                    aus += "(SELECT value::bigint AS value FROM json_array_elements_text((";
                    // The argument is translated too, so a parameter in it gets its number. The
                    // extra brackets around it make the cast apply to the whole expression.
                    aus += schreibe(auf + 1, zu);
                    aus += ")::json))";
                    // A name given to it stays; else the table is called as SQLite calls it.
                    const std::size_t danach = weiter(zu + 1);
                    // AS is not among the closing words, so "json_each(?) AS ids" counts as named
                    // and gets no second name.
                    if (!(danach < t.size() && t[danach].art == Token::Wort &&
                          !schlusswort(t, danach)))
                        aus += " AS json_each";
                    i = zu;
                    continue;
                }
            } else if (gleich(k.text, "WHERE")) {
                // SQLite takes a number for a condition, PostgreSQL only a boolean.
                const std::size_t zahl = weiter(i + 1);
                // What follows the number decides: "WHERE 1 ORDER BY" is a bare condition and
                // becomes TRUE, while in "WHERE 1 = ?" the number is one side of a comparison and
                // must stay. Numbers with a dot or letter are left alone.
                const std::size_t danach = weiter(zahl + 1);
                if (zahl < t.size() && t[zahl].art == Token::Zahl &&
                    t[zahl].text.find_first_not_of("0123456789") == std::string_view::npos &&
                    (danach >= t.size() || ist_zeichen(t, danach, ')') ||
                     ist_zeichen(t, danach, ';') || schlusswort(t, danach))) {
                    aus += k.text;
                    aus += ' ';
                    // A number made of zeros alone is false, any other true, without converting
                    // it, so its length does not matter.
                    aus += t[zahl].text.find_first_not_of('0') == std::string_view::npos
                               ? "FALSE"
                               : "TRUE";
                    i = zahl;
                    continue;
                }
            }
            aus += k.text;
        }
        return aus;
    }

    std::vector<Token> t;
    // The highest parameter number written so far, and at the end the number of parameters the
    // statement takes.
    int hoechster = 0;
};

} // namespace

// The translator and its views live only for this expression; the result holds a string of its
// own. Throws where the bracket of a json_each does not close or a parameter's number does not fit
// an int.
Uebersetzung uebersetze(std::string_view sqlite) {
    return Uebersetzer(sqlite).ergebnis();
}

Sicherungspunktbefehl lies_sicherungspunkt(std::string_view sql) {
    std::vector<Token> woerter;
    // Blanks, comments and semicolons are dropped, so the positions tested below count words
    // alone.
    for (const Token& k : zerlege(sql))
        if (k.art != Token::Leer && !(k.art == Token::Zeichen && k.text == ";"))
            woerter.push_back(k);
    const auto wort = [&](std::size_t i, std::string_view w) { return ist_wort(woerter, i, w); };
    // The name must be the last word, so a command with anything behind it, or with no name, gives
    // an empty one. The first test also keeps the index within the list.
    const auto name_ab = [&](std::size_t i) -> std::string {
        if (i + 1 != woerter.size() || woerter[i].art != Token::Wort)
            return {};
        return std::string(woerter[i].text);
    };
    Sicherungspunktbefehl befehl;
    if (wort(0, "SAVEPOINT")) {
        befehl = {Sicherungspunktbefehl::Setzen, name_ab(1)};
    } else if (wort(0, "RELEASE")) {
        // The word SAVEPOINT is optional here, so the name stands at position 1 in "RELEASE x" and
        // at 2 in "RELEASE SAVEPOINT x".
        befehl = {Sicherungspunktbefehl::Freigeben, name_ab(wort(1, "SAVEPOINT") ? 2 : 1)};
    } else if (wort(0, "ROLLBACK") && wort(1, "TO")) {
        // A plain ROLLBACK lacks the TO and stays Keiner, as it ends the whole transaction.
        befehl = {Sicherungspunktbefehl::Zuruecksetzen, name_ab(wort(2, "SAVEPOINT") ? 3 : 2)};
    }
    // `art` may be set already although no usable name was found; returning a fresh value makes
    // this Keiner again.
    if (befehl.name.empty())
        return {};
    return befehl;
}

// lieferant_kennung is keyed by its text and has no id column. A table that is not in TABELLEN
// gives false as well, and the name must match in upper and lower case.
bool hat_ids(std::string_view tabelle) {
    return tabelle != "lieferant_kennung" &&
           std::any_of(std::begin(TABELLEN), std::end(TABELLEN),
                       [&](const char* t) { return tabelle == t; });
}

// Meant for a database without these tables, since no CREATE tolerates one that exists. The order
// counts: a table comes after those it refers to, and the function before the triggers that call
// it. Ids are GENERATED BY DEFAULT, so an INSERT may bring its own, but that does not advance the
// sequence. Deleting a zutat removes its recipe lines and price history, while a belegpreis stays
// with its reference set to NULL.
std::string serverschema() {
    // TEXT COLLATE "C": compared and ordered by its bytes, as SQLite does, whatever language
    // the server was set up in. INTEGER is SQLite's 64 bits: BIGINT throughout.
    std::string schema = R"sql(
CREATE TABLE zutat (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    name TEXT COLLATE "C" NOT NULL,
    einheit TEXT COLLATE "C" NOT NULL DEFAULT 'kg',
    preis_pro_einheit DOUBLE PRECISION NOT NULL DEFAULT 0,
    lieferant TEXT COLLATE "C" NOT NULL DEFAULT '',
    aktualisiert_am TEXT COLLATE "C" NOT NULL DEFAULT @JETZT@,
    ausbeute DOUBLE PRECISION NOT NULL DEFAULT 100,
    stueckgewicht DOUBLE PRECISION,
    allergene TEXT COLLATE "C" NOT NULL DEFAULT '',
    zusatzstoffe TEXT COLLATE "C" NOT NULL DEFAULT ''
);
CREATE INDEX idx_zutat_name ON zutat(name);
CREATE TABLE gericht (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    name TEXT COLLATE "C" NOT NULL,
    verkaufspreis DOUBLE PRECISION NOT NULL DEFAULT 0,
    mwst_satz BIGINT NOT NULL DEFAULT 19,
    aktualisiert_am TEXT COLLATE "C" NOT NULL DEFAULT @JETZT@,
    ergibt_menge DOUBLE PRECISION NOT NULL DEFAULT 0,
    ergibt_einheit TEXT COLLATE "C" NOT NULL DEFAULT ''
);
CREATE TABLE rezeptzeile (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    gericht_id BIGINT NOT NULL REFERENCES gericht(id) ON DELETE CASCADE,
    zutat_id BIGINT NOT NULL REFERENCES zutat(id) ON DELETE CASCADE,
    menge DOUBLE PRECISION NOT NULL DEFAULT 0,
    einheit TEXT COLLATE "C" NOT NULL DEFAULT ''
);
CREATE INDEX idx_rezeptzeile_gericht ON rezeptzeile(gericht_id);
CREATE INDEX idx_rezeptzeile_zutat ON rezeptzeile(zutat_id);
CREATE TABLE preis_historie (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    zutat_id BIGINT NOT NULL REFERENCES zutat(id) ON DELETE CASCADE,
    preis DOUBLE PRECISION NOT NULL,
    einheit TEXT COLLATE "C" NOT NULL,
    quelle TEXT COLLATE "C" NOT NULL,
    beleg TEXT COLLATE "C" NOT NULL DEFAULT '',
    lieferant TEXT COLLATE "C" NOT NULL DEFAULT '',
    geaendert_am TEXT COLLATE "C" NOT NULL DEFAULT @JETZT@,
    belegdatum TEXT COLLATE "C" NOT NULL DEFAULT ''
);
CREATE INDEX idx_preis_historie_zutat ON preis_historie(zutat_id, id);
CREATE TABLE zuordnung (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    name TEXT COLLATE "C" NOT NULL,
    lieferant TEXT COLLATE "C" NOT NULL DEFAULT '',
    zutat_id BIGINT NOT NULL REFERENCES zutat(id) ON DELETE CASCADE,
    zugeordnet_am TEXT COLLATE "C" NOT NULL DEFAULT @JETZT@,
    faktor DOUBLE PRECISION,
    UNIQUE (name, lieferant)
);
CREATE INDEX idx_zuordnung_zutat ON zuordnung(zutat_id);
CREATE TABLE rezeptzeile_grundrezept (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    gericht_id BIGINT NOT NULL REFERENCES gericht(id) ON DELETE CASCADE,
    grundrezept_id BIGINT NOT NULL REFERENCES gericht(id) ON DELETE CASCADE,
    menge DOUBLE PRECISION NOT NULL DEFAULT 0,
    einheit TEXT COLLATE "C" NOT NULL DEFAULT ''
);
CREATE INDEX idx_rezeptzeile_grundrezept_gericht ON rezeptzeile_grundrezept(gericht_id);
CREATE INDEX idx_rezeptzeile_grundrezept_verwendet ON rezeptzeile_grundrezept(grundrezept_id);
CREATE TABLE archivbeleg (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    sha256 TEXT COLLATE "C" NOT NULL UNIQUE,
    datei TEXT COLLATE "C" NOT NULL UNIQUE,
    originalname TEXT COLLATE "C" NOT NULL DEFAULT '',
    groesse BIGINT NOT NULL,
    art TEXT COLLATE "C" NOT NULL,
    lieferant TEXT COLLATE "C" NOT NULL DEFAULT '',
    nummer TEXT COLLATE "C" NOT NULL DEFAULT '',
    belegdatum TEXT COLLATE "C" NOT NULL,
    abgelegt_am TEXT COLLATE "C" NOT NULL DEFAULT @JETZT@
);
CREATE INDEX idx_archivbeleg_nummer ON archivbeleg(lieferant, nummer);
CREATE INDEX idx_archivbeleg_datum ON archivbeleg(belegdatum);
CREATE TABLE beleguebernahme (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    beleg_id BIGINT NOT NULL REFERENCES archivbeleg(id) ON DELETE CASCADE,
    uebernommen_am TEXT COLLATE "C" NOT NULL DEFAULT @JETZT@,
    zurueckgenommen_am TEXT COLLATE "C"
);
CREATE INDEX idx_beleguebernahme_beleg ON beleguebernahme(beleg_id);
CREATE TABLE belegposition (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    uebernahme_id BIGINT NOT NULL REFERENCES beleguebernahme(id) ON DELETE CASCADE,
    rohtext TEXT COLLATE "C" NOT NULL DEFAULT '',
    name TEXT COLLATE "C" NOT NULL,
    einheit TEXT COLLATE "C",
    menge DOUBLE PRECISION,
    einzelpreis DOUBLE PRECISION NOT NULL,
    artikelnummer TEXT COLLATE "C" NOT NULL DEFAULT ''
);
CREATE INDEX idx_belegposition_uebernahme ON belegposition(uebernahme_id);
CREATE TABLE belegpreis (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    uebernahme_id BIGINT NOT NULL REFERENCES beleguebernahme(id) ON DELETE CASCADE,
    zutat_id BIGINT REFERENCES zutat(id) ON DELETE SET NULL,
    zutat TEXT COLLATE "C" NOT NULL,
    einheit TEXT COLLATE "C" NOT NULL,
    preis DOUBLE PRECISION NOT NULL,
    preiseintrag_id BIGINT REFERENCES preis_historie(id) ON DELETE SET NULL,
    neu BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX idx_belegpreis_uebernahme ON belegpreis(uebernahme_id);
CREATE INDEX idx_belegpreis_eintrag ON belegpreis(preiseintrag_id);
CREATE TABLE lieferant_kennung (
    kennung TEXT COLLATE "C" PRIMARY KEY,
    lieferant TEXT COLLATE "C" NOT NULL
);
CREATE FUNCTION zelvo_melde() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('@KANAL@', TG_TABLE_NAME);
    RETURN NULL;
END
$$;
)sql";
    // The search goes on behind the inserted value, so a value containing its own placeholder
    // could not make it run forever.
    const auto ersetze = [&](const std::string& platz, const std::string& wert) {
        for (std::size_t i = schema.find(platz); i != std::string::npos;
             i = schema.find(platz, i + wert.size()))
            schema.replace(i, platz.size(), wert);
    };
    ersetze("@JETZT@", std::string("(") + JETZT + ")");
    // The placeholder stands between single quotes in the function's body, so KANAL must not
    // contain one.
    ersetze("@KANAL@", KANAL);
    // Once a statement, however many rows it changed: a workstation reads what changed anew.
    for (const char* tabelle : TABELLEN)
        schema += std::string("CREATE TRIGGER zelvo_meldung AFTER INSERT OR UPDATE OR DELETE OR "
                              "TRUNCATE ON ") +
                  tabelle + " FOR EACH STATEMENT EXECUTE FUNCTION zelvo_melde();\n";
    return schema;
}

// Gives nullptr for every version: no step beyond the tables of serverschema() is defined here.
const char* servererweiterung(int) {
    return nullptr;
}

} // namespace zelvo::dialekt

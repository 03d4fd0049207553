/*
 * Turns the server address a user typed into a Serverziel, and a Serverziel back into text.
 * lies_serveradresse checks the address part by part and stops at the first fault. From an
 * accepted target, url() builds an address that can be read in again, anzeige() a shorter form for
 * display, and verbindungstext the settings libpq connects with. The password travels beside the
 * target as a separate argument, so neither url() nor anzeige() can show it.
 */
#include "serverziel.h"

#include "motor.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <iterator>

namespace zelvo {

QString Serverziel::url() const {
    QUrl u;
    u.setScheme(QStringLiteral("postgresql"));
    u.setUserName(benutzer);
    u.setHost(host);
    u.setPort(port);
    u.setPath(QStringLiteral("/") + datenbank);
    QUrlQuery abfrage;
    abfrage.addQueryItem(QStringLiteral("sslmode"), tls);
    u.setQuery(abfrage);
    return u.toString(QUrl::FullyEncoded);
}

QString Serverziel::anzeige() const {
    return QStringLiteral("%1@%2:%3/%4").arg(benutzer, host).arg(port).arg(datenbank);
}

namespace {

bool bekannter_tls_modus(const QString& modus) {
    // The comparison is exact and case-sensitive: "require" passes, "Require" does not.
    return std::any_of(std::begin(TLS_MODI), std::end(TLS_MODI),
                       [&](const char* m) { return modus == QLatin1String(m); });
}

} // namespace

std::optional<Serverziel> lies_serveradresse(const QString& adresse, QString* fehler,
                                             QString* passwort) {
    // Lets each check below refuse in one return; the reason is dropped when the caller passed no
    // `fehler`.
    const auto nein = [&](const QString& grund) -> std::optional<Serverziel> {
        if (fehler)
            *fehler = grund;
        return std::nullopt;
    };
    // StrictMode makes a malformed address invalid, where the default mode would try to repair it.
    const QUrl u(adresse.trimmed(), QUrl::StrictMode);
    if (!u.isValid() ||
        (u.scheme() != QLatin1String("postgresql") && u.scheme() != QLatin1String("postgres")))
        return nein(QStringLiteral("„%1“ ist keine Serveradresse. Erwartet wird "
                                   "postgresql://benutzer@server:5432/datenbank.")
                        .arg(adresse.trimmed()));
    Serverziel ziel;
    ziel.host = u.host();
    ziel.port = u.port(5432);
    ziel.benutzer = u.userName();
    // The path keeps its leading slash: "/kueche" gives "kueche", while "/" gives an empty name
    // and "/a/b" gives "a/b", both refused below.
    ziel.datenbank = u.path().mid(1);
    if (ziel.host.isEmpty())
        return nein(QStringLiteral("In der Serveradresse fehlt der Server."));
    if (ziel.datenbank.isEmpty() || ziel.datenbank.contains(u'/'))
        return nein(QStringLiteral("In der Serveradresse fehlt die Datenbank "
                                   "(…/datenbank am Ende)."));
    if (ziel.benutzer.isEmpty())
        return nein(QStringLiteral("In der Serveradresse fehlt der Benutzer (benutzer@server)."));
    if (ziel.port <= 0 || ziel.port > 65535)
        return nein(QStringLiteral("Der Port der Serveradresse muss zwischen 1 und 65535 liegen."));
    const QUrlQuery abfrage(u);
    // Without sslmode the default of Serverziel stays; if it is given twice, the last one counts.
    for (const auto& [schluessel, wert] : abfrage.queryItems(QUrl::FullyDecoded)) {
        if (schluessel != QLatin1String("sslmode"))
            return nein(QStringLiteral("Die Angabe „%1“ in der Serveradresse kennt Zelvo nicht; "
                                       "möglich ist sslmode.")
                            .arg(schluessel));
        if (!bekannter_tls_modus(wert))
            return nein(QStringLiteral("„%1“ ist kein TLS-Modus; möglich sind verify-full, "
                                       "verify-ca, require, prefer und disable.")
                            .arg(wert));
        ziel.tls = wert;
    }
    // Reached only after every check, so a refused address leaves the caller's `passwort`
    // untouched.
    if (passwort)
        *passwort = u.password();
    return ziel;
}

namespace {

// A libpq value in single quotes, its quotes and backslashes escaped, so that nothing a
// user typed can add a setting of its own.
std::string zitiert(const QString& wert) {
    std::string aus = "'";
    // Going byte by byte is enough, as no byte of a multi-byte UTF-8 character equals a quote or
    // backslash. For example, a'b\c becomes 'a\'b\\c'.
    for (const char c : wert.toStdString()) {
        if (c == '\'' || c == '\\')
            aus += '\\';
        aus += c;
    }
    return aus + "'";
}

} // namespace

std::string verbindungstext(const Serverziel& ziel, const QString& passwort) {
    std::string text = "host=" + zitiert(ziel.host) + " port=" + std::to_string(ziel.port) +
                       " dbname=" + zitiert(ziel.datenbank) + " user=" + zitiert(ziel.benutzer) +
                       " sslmode=" + zitiert(ziel.tls) +
                       " application_name='Zelvo' connect_timeout=10";
    // Left out when empty, so that libpq can still take it from PGPASSWORD or ~/.pgpass.
    if (!passwort.isEmpty())
        text += " password=" + zitiert(passwort);
    return text;
}

} // namespace zelvo

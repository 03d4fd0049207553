// E-invoices in the encodings they come in: ISO-8859-1, ISO-8859-15 and Windows-1252 read
// where the XML declaration names them, and a file whose bytes are not what it says (Latin-1
// without a declaration, broken UTF-8, a second byte order mark, a prologue larger than any
// invoice's) told as what is wrong with it instead of "keine E-Rechnung".

#include "beleg_lesen.h"
#include "e_rechnung.h"
#include "ocr.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvo;

namespace {

// A sample that cannot be opened comes back as an empty array. rechnung() would then replace
// nothing and return just the byte order mark, if any, so both test slots check vorlage() before
// they look at a row.
QByteArray vorlage() {
    QFile datei(QStringLiteral(ZELVO_TESTDATEN "/e-rechnung/01.01a-INVOICE_uncefact.xml"));
    if (!datei.open(QIODevice::ReadOnly))
        return {};
    return datei.readAll();
}

// The sample invoice with its first line item renamed to `name` in the bytes given, and its
// declaration naming `kodierung` (none for an empty one), after `vor` (a byte order mark).
QByteArray rechnung(const QByteArray& name, const QByteArray& kodierung,
                    const QByteArray& vor = {}) {
    QByteArray xml = vorlage();
    // replace() does nothing when the text is not found, so the searched element has to match the
    // sample to the character. The name goes in as raw bytes, unescaped and unconverted, which
    // lets a row hold bytes its declaration does not allow.
    xml.replace("<ram:Name>Zeitschrift [...]</ram:Name>", "<ram:Name>" + name + "</ram:Name>");
    const QByteArray alt = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    xml.replace(alt, kodierung.isEmpty()
                         ? QByteArray(R"(<?xml version="1.0"?>)")
                         : R"(<?xml version="1.0" encoding=")" + kodierung + R"("?>)");
    return vor + xml;
}

} // namespace

class TestERechnungKodierung : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs a slot ending in _data first and then calls the slot of the same name once for
    // each row added there.
    void gelesen_wie_erklaert_data();
    void gelesen_wie_erklaert();
    void gesagt_was_falsch_ist_data();
    void gesagt_was_falsch_ist();

private:
    // One directory serves all rows. Each row writes the same file name again, so the file has to
    // be truncated on opening.
    QTemporaryDir ordner;
};

void TestERechnungKodierung::gelesen_wie_erklaert_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("name");
    // A hex escape takes in every hex digit that follows it. "\xA4se" works because s is not one;
    // a name with a letter from a to f after the escape needs the literal split.
    QTest::addRow("UTF-8") << rechnung("K\xC3\xA4se \xE2\x82\xAC", "UTF-8") << u"Käse €"_qs;
    QTest::addRow("UTF-8 with a byte order mark")
        << rechnung("K\xC3\xA4se", "UTF-8", "\xEF\xBB\xBF") << u"Käse"_qs;
    QTest::addRow("UTF-8 without a declaration") << rechnung("K\xC3\xA4se", "") << u"Käse"_qs;
    QTest::addRow("ISO-8859-1") << rechnung("K\xE4se", "ISO-8859-1") << u"Käse"_qs;
    QTest::addRow("ISO-8859-1 in small letters") << rechnung("K\xE4se", "iso-8859-1") << u"Käse"_qs;
    // Byte 0xA4 is the euro sign in ISO-8859-15 but the general currency sign in ISO-8859-1, so
    // this row fails if the two are decoded alike.
    QTest::addRow("ISO-8859-15 with its euro sign")
        << rechnung("K\xE4se \xA4", "ISO-8859-15") << u"Käse €"_qs;
    // Quotation marks and the euro sign where ISO-8859-1 has control codes.
    QTest::addRow("Windows-1252") << rechnung("\x84K\xE4se\x93 \x80", "windows-1252")
                                  << u"„Käse“ €"_qs;
}

void TestERechnungKodierung::gelesen_wie_erklaert() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, name);
    QVERIFY(!vorlage().isEmpty());
    QVERIFY(ist_e_rechnung(xml));
    const ERechnung gelesen = lies_e_rechnung(xml);
    QVERIFY(!gelesen.positionen.isEmpty());
    QCOMPARE(gelesen.positionen.front().name, name);
}

void TestERechnungKodierung::gesagt_was_falsch_ist_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("meldung");
    // Without a declaration XML means UTF-8. There 0xE4 opens a sequence of three bytes, and the s
    // after it is no continuation byte.
    QTest::addRow("Latin-1 without a declaration")
        << rechnung("K\xE4se", "")
        << u"Die E-Rechnung ist nicht in UTF-8 kodiert: Zeile 35 enthält ein Zeichen, das in "
           "UTF-8 nicht vorkommt (Byte 0xe4). Die Datei ist wohl als ISO-8859-1 oder "
           "Windows-1252 gespeichert, ohne dass ihre XML-Deklaration das sagt."_qs;
    QTest::addRow("Latin-1 declared as UTF-8")
        << rechnung("K\xE4se", "UTF-8")
        << u"Die E-Rechnung ist nicht in UTF-8 kodiert: Zeile 35 enthält ein Zeichen, das in "
           "UTF-8 nicht vorkommt (Byte 0xe4). Die Datei ist wohl als ISO-8859-1 oder "
           "Windows-1252 gespeichert, ohne dass ihre XML-Deklaration das sagt."_qs;
    // 0xC3 needs one more byte, but the < of the closing tag follows. The message names the byte
    // that opened the sequence, not the one that broke it.
    QTest::addRow("UTF-8 cut in the middle of a character")
        << rechnung("K\xC3", "UTF-8")
        << u"Die E-Rechnung ist nicht in UTF-8 kodiert: Zeile 35 enthält ein Zeichen, das in "
           "UTF-8 nicht vorkommt (Byte 0xc3). Die Datei ist wohl als ISO-8859-1 oder "
           "Windows-1252 gespeichert, ohne dass ihre XML-Deklaration das sagt."_qs;
    // The three bytes follow the UTF-8 pattern but decode to U+D800, a surrogate half, which UTF-8
    // does not allow.
    QTest::addRow("a surrogate written as UTF-8")
        << rechnung("\xED\xA0\x80", "UTF-8")
        << u"Die E-Rechnung ist nicht in UTF-8 kodiert: Zeile 35 enthält ein Zeichen, das in "
           "UTF-8 nicht vorkommt (Byte 0xed). Die Datei ist wohl als ISO-8859-1 oder "
           "Windows-1252 gespeichert, ohne dass ihre XML-Deklaration das sagt."_qs;
    QTest::addRow("two byte order marks")
        << rechnung("K\xC3\xA4se", "UTF-8", "\xEF\xBB\xBF\xEF\xBB\xBF")
        << u"Die E-Rechnung beginnt mit zwei Byte-Order-Marken (BOM) statt einer: die Datei "
           "wurde doppelt als UTF-8 gespeichert. Bitte die Rechnung beim Lieferanten neu "
           "anfordern oder die zweite Marke entfernen."_qs;
    // Windows-1252 assigns no character to 0x81. Passing it through as a control code would hide
    // the wrong declaration.
    QTest::addRow("a byte Windows-1252 leaves empty")
        << rechnung("K\x81se", "windows-1252")
        << u"Die E-Rechnung ist nicht in windows-1252 kodiert, wie ihre XML-Deklaration sagt: "
           "Zeile 35 enthält das Byte 0x81, das dort kein Zeichen ist."_qs;
    // The name is plain ASCII here, so the declared encoding is the one thing left to refuse.
    QTest::addRow("an encoding not read here")
        << rechnung("Kaese", "EBCDIC-DE")
        << u"Die E-Rechnung ist in der Kodierung „EBCDIC-DE“ geschrieben, die hier nicht gelesen "
           "wird (gelesen werden UTF-8, UTF-16, ISO-8859-1, ISO-8859-15 und Windows-1252)."_qs;
    // The comment holds 70 × 1024 = 71680 bytes, above the limit of 65536. sliced(21) cuts off the
    // 21 characters of the short declaration, since a second one after the comment would be
    // another fault.
    QTest::addRow("a prologue over 64 KiB")
        << QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)") + "\n<!-- " +
               QByteArray(70 * 1024, 'x') + " -->\n" + rechnung("Kaese", "").sliced(21)
        << u"Vor dem Wurzelelement der E-Rechnung stehen mehr als 64 KiB an Kommentaren oder "
           "Verarbeitungsanweisungen; so beginnt keine Rechnung, die Datei wird nicht "
           "gelesen."_qs;
}

void TestERechnungKodierung::gesagt_was_falsch_ist() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, meldung);
    QVERIFY(!vorlage().isEmpty());
    // As the receipts page reads the file.
    const QString pfad = ordner.filePath(QStringLiteral("rechnung.xml"));
    {
        // The inner block closes the file before lies_beleg() opens it by its path; until then the
        // bytes may still sit in the write buffer.
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::WriteOnly | QIODevice::Truncate));
        datei.write(xml);
    }
    try {
        lies_beleg(pfad);
        // Reached when lies_beleg() returns normally, so a file that is read without complaint
        // fails the row.
        QFAIL("read");
    } catch (const OcrFehler& fehler) {
        QCOMPARE(QString::fromUtf8(fehler.what()), meldung);
    }
}

QTEST_GUILESS_MAIN(TestERechnungKodierung)
#include "test_e_rechnung_kodierung.moc"

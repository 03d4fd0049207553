#pragma once

#include <optional>

// The switches that run the program without its window.

namespace zelvo {

// "--selftest" anywhere among the arguments writes zelvo_selftest.txt into the temporary
// directory (Qt's version, whether this is the installed build, whether text recognition
// works), creating no Qt application and touching no database.
//
// "--lies-beleg DATEI" reads an invoice file as the receipts page does and prints its
// positions to standard output, one a line, as tab-separated name, unit, quantity and unit
// price (4 places); "--lies-beleg-json DATEI" prints the whole result as JSON instead, for
// the window's reading process, and a failure as JSON too. A failure prints the page's
// message to standard error and ends with status 1, and so does a document not read within
// the window's time limit, or within "--zeitlimit SEKUNDEN". Needs no display and touches no
// database.
//
// "--kalkulation" prints Kalkulation.csv of the user's database to standard output.
// "--importiere DATEI…" imports the tables of ingredients and/or recipes into it, all or
// nothing, and prints what it took over; refused, it prints why on standard error and ends
// with status 1. Both open the database as the window does (the saved choice, or the server
// "--datenbank ADRESSE" names), and end with status 1 and "Zelvo läuft bereits." while a
// window holds the local file. A server that cannot be reached, or wants a password that
// neither ~/.pgpass, PGPASSWORD nor the address gives, is said on standard error, status 1.
// Need no display.
//
// "--nach-postgresql ADRESSE" copies the local file into the server's empty database and
// prints how many rows of each table it copied; refused (a database that is not empty, a
// server out of reach, a window holding the file), it prints why and ends with status 1.
//
// "--help" prints the commands.
//
// The exit status when the arguments hold one of these switches; none when the window is
// to start.
std::optional<int> kommandozeile_ausfuehren(int argc, char* argv[]);

} // namespace zelvo

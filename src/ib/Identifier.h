#pragma once
// How a name of the catalogue, and a string value, are written in a statement.
#include <QString>

namespace ib {

// Whether Firebird 3's parser refuses the word as a bare identifier (its
// reserved words, in any letter case). Keywords that are not reserved
// (ACTIVE, KEY, TYPE, ...) are plain names to the server.
bool isReservedWord(const QString& word);

// A name as a statement must write it: bare when it is a plain upper-case
// identifier ([A-Z][A-Z0-9_$]*) that is not reserved, otherwise between double
// quotes with inner double quotes doubled. The name is taken as it is (not
// trimmed): catalogue names come padded and their callers trim them.
QString quoteIdentifier(const QString& name);

// A string literal as a statement must write it: between `quote` with the
// quote character inside doubled, so that a value holding one stays one value.
// Statements take single quotes; the client library's own CREATE DATABASE
// also reads a double-quoted user and password as strings.
QString quoteLiteral(const QString& text, QChar quote = QLatin1Char('\''));

}  // namespace ib

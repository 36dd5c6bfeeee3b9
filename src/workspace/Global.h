#pragma once
// Records and routines that every part of the program shares.
#include <QString>
#include <QStringList>

namespace ib {
class Database;
}

// A database as handed to the registration: path, user, password in the clear.
struct TBanco {
    QString banco;
    QString usuario;
    QString senha;
};

// Connects `conexao` with exactly two parameter lines, user first. A refused
// connection shows the error box with the server's message; an empty database
// name connects nothing. Returns whether the connection is open afterwards.
// The attach runs on the worker, with "Cancelar": a server that does not
// answer is left to it (the attach ends on its own thread) and nothing is
// said, the user having asked; afterConnect runs here once it is attached.
bool ConectarBanco(ib::Database& conexao, const QString& banco, const QString& usuario,
                   const QString& senha);

// The connected database's user table names, trimmed, in name order: made anew
// by every load of the object tree, empty before the first.
QStringList& NomesTabelas();
// The built-in reserved words, rebuilt at start-up and by every tree load.
QStringList& ListaReservadas();

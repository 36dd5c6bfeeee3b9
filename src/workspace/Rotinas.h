#pragma once
#include <QString>

// Utility routines shared by the whole program.

// The password scrambler of the settings files: ten characters kept, written
// as 20 upper-case hexadecimal digits. It hides a password from a casual look
// at the file; it is not encryption.
QString CodificarSenha(const QString& senha);
// What the settings files hold, for passwords of any length: the first ten
// characters exactly as CodificarSenha gives them, then one more group of 20
// digits, scrambled the same way, for each next ten characters (the last one
// blank-padded). A password of up to ten characters is therefore written as it
// always was, and any value starts with the old scramble of its first ten
// characters. Characters outside Latin-1 are '?' in every group, as they have
// always been in the first.
QString CodificarSenhaCompleta(const QString& senha);
// The inverse of both; anything that is not one or more groups of 20
// hexadecimal digits decodes to "". Blanks are trimmed at the ends of the
// whole password only.
QString DecodificarSenha(const QString& texto);

// The server a database string names: "localhost" when it names none (no ":",
// a drive path such as C:\dados\x.gdb, or an absolute local path), otherwise
// the text before the first ":" (so Firebird's "host/port:path" gives
// "host/port").
QString ServidorDoBanco(const QString& banco);

// A database string taken apart: whether it names a server at all (a path
// alone is opened in-process by the embedded engine), and the path as that
// server sees it.
struct LocalDoBanco {
    bool temServidor = false;
    QString servidor;  // ServidorDoBanco of the string
    QString caminho;   // the string itself when it names no server
};
LocalDoBanco SepararBanco(const QString& banco);

// The text in a column of `largura` characters: padded with blanks, or cut to
// its first largura - 3 characters and "..." (for a width of 3 or less, the
// first largura characters of "..."). Characters are counted as the user sees
// them in a fixed-width file: a letter outside the basic plane counts once.
QString AjustarTexto(const QString& texto, int largura);
// The same, appended to `linha` (the text export builds its lines so).
void AcrescentarAjustado(QString& linha, QStringView texto, int largura);

#pragma once
#include <QString>

// Utility routines shared by the whole program.

// The password scrambler of the settings files: ten characters kept, written
// as 20 upper-case hexadecimal digits. It hides a password from a casual look
// at the file; it is not encryption.
QString CodificarSenha(const QString& senha);
// The inverse; anything that is not 20 hexadecimal digits decodes to "".
QString DecodificarSenha(const QString& texto);

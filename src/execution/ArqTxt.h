#pragma once
// The text export of a result: Resultado.txt in the program's folder, one
// fixed-width column per field, in the locale's encoding (UTF-8 here) with
// CR LF line ends. Widths count characters, not bytes, so a column of
// accented text stays aligned in an editor.
#include <QString>

#include "ib/Values.h"

class FonteDados;

// W of a field: 31 for numbers, dates and times (and what has no width of its
// own), the larger of size and name length for strings and blobs, 0 otherwise.
// Each column is W + 1 characters wide.
int LarguraCampo(const ib::FieldInfo& campo);

class TArqTxt {
public:
    // Asks whether blobs go in, writes the file, asks whether to show it. A
    // file that cannot be written throws with the system's message, and the
    // second question is not asked.
    TArqTxt(FonteDados& dados, const QString& titulo);

    // Writes the file without asking; the blob fields only with `blobs`.
    static void Gravar(FonteDados& dados, const QString& titulo, bool blobs,
                       const QString& caminho);
    static QString Arquivo();  // Resultado.txt in the program's folder
};

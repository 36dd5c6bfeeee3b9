// Text files of other programs and older versions: UTF-8 when the bytes are
// valid UTF-8, otherwise Windows-1252, the code page such files were most
// often written in. Both directions keep every byte: a UTF-8 mark at the start is
// not part of the text and is written back; the five bytes Windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the control characters
// of the same number and are written back as those bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

enum class Codificacao { Utf8, Utf8ComMarca, Windows1252 };

// The text, and in `lida` the encoding it was read in.
QString decodificar(QByteArrayView bytes, Codificacao* lida = nullptr);

// In `codificacao` when every character has a byte there; otherwise in UTF-8,
// so that nothing typed becomes "?".
QByteArray codificar(const QString& texto, Codificacao codificacao);

// How a file ends its lines: as its first line end does; CR LF for a file
// without any (what the program writes is CR LF).
enum class FimDeLinha { CrLf, Lf, Cr };
FimDeLinha fimDeLinhaDe(QByteArrayView bytes);
// A text read with `fim` as lines ended by LF alone (the editor's own).
QString lerLinhas(QString texto, FimDeLinha fim);
// A text of lines ended by LF with its line ends made `fim`.
QString escreverLinhas(QString texto, FimDeLinha fim);

}  // namespace platform

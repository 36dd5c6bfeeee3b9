// Bytes of text files to text and back: every byte comes back, whatever the
// encoding the bytes were read in.
#include <gtest/gtest.h>

#include "platform/Codificacao.h"

using platform::Codificacao;

TEST(Codificacao, OsBytesVoltamComoVieram) {
    struct Caso {
        QByteArray bytes;
        Codificacao lida;
        QString texto;
    };
    const Caso casos[] = {
        {"", Codificacao::Utf8, ""},
        {"a\xc3\xa7\xc3\xa3o", Codificacao::Utf8, "ação"},
        {"a\xe7\xe3o \x80\x81", Codificacao::Windows1252, QString("açã") + "o €\u0081"},
        // The mark of a UTF-8 file is not text, and is not lost either.
        {"\xEF\xBB\xBFSELECT 1", Codificacao::Utf8ComMarca, "SELECT 1"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", Codificacao::Utf8ComMarca, QString(QChar(0xFEFF))},
        {"\xEF\xBB\xBF\xe7", Codificacao::Windows1252, QString("ï»¿ç")},
        {"x\xEF\xBB\xBF", Codificacao::Utf8, QString("x") + QChar(0xFEFF)},
    };
    for (const Caso& caso : casos) {
        Codificacao lida = Codificacao::Utf8;
        const QString texto = platform::decodificar(caso.bytes, &lida);
        EXPECT_EQ(lida, caso.lida) << caso.bytes.toHex().toStdString();
        EXPECT_EQ(texto, caso.texto) << caso.bytes.toHex().toStdString();
        EXPECT_EQ(platform::codificar(texto, lida), caso.bytes) << caso.bytes.toHex().toStdString();
    }
}

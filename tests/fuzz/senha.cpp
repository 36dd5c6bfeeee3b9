// The password decoder on any text: a decoded password is Latin-1 with no blank
// at its ends, and encoding it again decodes to it.
#include "Fuzz.h"
#include "workspace/Rotinas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    // As the settings file gives it (any text), and as Latin-1 bytes, which
    // reach the hexadecimal digits sooner.
    const QString texto = textoDe(dados, tamanho);
    const QString latin =
        QString::fromLatin1(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    for (const QString& entrada : {texto, latin}) {
        const QString senha = DecodificarSenha(entrada);
        if (senha.isEmpty()) continue;
        EXIGIR(entrada.size() % 20 == 0);
        EXIGIR(senha.size() <= entrada.size() / 2);
        for (const QChar c : senha) EXIGIR(c.unicode() <= 0xFF);
        EXIGIR(senha.front().unicode() > ' ' && senha.back().unicode() > ' ');
        EXIGIR(DecodificarSenha(CodificarSenhaCompleta(senha)) == senha);
        if (senha.size() <= 10) EXIGIR(DecodificarSenha(CodificarSenha(senha)) == senha);
    }
    return 0;
}

// Bytes to text and back: whatever the bytes, the text written in the encoding
// they were read in gives the same bytes.
#include "platform/Codificacao.h"
#include "Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArrayView bytes(dados, static_cast<qsizetype>(tamanho));
    platform::Codificacao lida = platform::Codificacao::Utf8;
    const QString texto = platform::decodificar(bytes, &lida);
    EXIGIR(platform::codificar(texto, lida) == bytes);
    if (lida == platform::Codificacao::Windows1252) EXIGIR(texto.size() == bytes.size());
    return 0;
}

/*
 * Converts between a file's bytes and text, and between its line ends and the LF used in memory.
 * decodificar tries UTF-8 first and falls back to Windows-1252, where every byte has a character,
 * so it does not fail. The encoding and line end found on reading can be given back on saving:
 * decodificar then lerLinhas one way, escreverLinhas then codificar the other.
 */
#include "platform/Codificacao.h"

#include <QStringDecoder>
#include <optional>

namespace platform {

namespace {

constexpr char kMarca[] = "\xEF\xBB\xBF";

// 0x80-0x9F; the rest of Windows-1252 is Latin-1.
constexpr char16_t kAltos[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// U+20AC is entry 0 and gives 0x80, while U+0080 itself is not in the table and has no byte.
std::optional<char> byte1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kAltos[i] == c) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

// One character without a byte voids the whole conversion, so no partial result gets out.
std::optional<QByteArray> em1252(const QString& texto) {
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar c : texto) {
        const auto b = byte1252(c.unicode());
        if (!b) return std::nullopt;
        bytes.append(*b);
    }
    return bytes;
}

}  // namespace

QString decodificar(QByteArrayView bytes, Codificacao* lida) {
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode is lazy; the conversion to QString runs it, so hasError means something only
    // afterwards.
    QString texto = utf8.decode(bytes);
    if (!utf8.hasError()) {
        // The decoder drops the mark; saying so lets codificar put it back.
        if (lida) *lida = bytes.startsWith(kMarca) ? Codificacao::Utf8ComMarca : Codificacao::Utf8;
        return texto;
    }
    if (lida) *lida = Codificacao::Windows1252;
    // One character per byte, overwriting the failed UTF-8 attempt.
    texto.resize(bytes.size());
    QChar* d = texto.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        d[i] = (c >= 0x80 && c < 0xA0) ? QChar(kAltos[c - 0x80]) : QChar(c);
    }
    return texto;
}

QByteArray codificar(const QString& texto, Codificacao codificacao) {
    // When em1252 gives nothing, control reaches the last return: UTF-8 without a mark.
    if (codificacao == Codificacao::Windows1252)
        if (auto bytes = em1252(texto)) return *bytes;
    if (codificacao == Codificacao::Utf8ComMarca) return QByteArray(kMarca) + texto.toUtf8();
    return texto.toUtf8();
}

FimDeLinha fimDeLinhaDe(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') return FimDeLinha::Lf;
        if (bytes[i] == '\r')
            return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? FimDeLinha::CrLf : FimDeLinha::Cr;
    }
    return FimDeLinha::CrLf;
}

// Replaces only the given line end; a lone CR in a CR LF text stays as it is.
QString lerLinhas(QString texto, FimDeLinha fim) {
    switch (fim) {
        case FimDeLinha::CrLf:
            texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            break;
        case FimDeLinha::Cr:
            texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            break;
        case FimDeLinha::Lf:
            break;
    }
    return texto;
}

// Expects lines ended by LF alone: a CR LF already present would become CR CR LF.
QString escreverLinhas(QString texto, FimDeLinha fim) {
    switch (fim) {
        case FimDeLinha::CrLf:
            texto.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            break;
        case FimDeLinha::Cr:
            texto.replace(QLatin1Char('\n'), QLatin1Char('\r'));
            break;
        case FimDeLinha::Lf:
            break;
    }
    return texto;
}

}  // namespace platform

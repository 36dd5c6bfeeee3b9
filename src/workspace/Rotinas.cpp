#include "workspace/Rotinas.h"

#include <array>
#include <utility>

namespace {

constexpr int kLength = 10;
constexpr unsigned char kMaskEven = 0xA7;
constexpr unsigned char kMaskOdd = 0x5A;
// Bit positions exchanged in the 80-digit form; each position appears once.
constexpr std::array<std::pair<int, int>, 8> kSwaps{
    {{3, 71}, {10, 45}, {17, 62}, {22, 5}, {30, 77}, {38, 51}, {44, 12}, {59, 26}}};

unsigned char shiftFor(unsigned char first, int position) {
    return static_cast<unsigned char>(first * 7 + position * 13);
}

using Bytes = std::array<unsigned char, kLength>;

void swapBits(Bytes& b) {
    auto bit = [&](int i) { return (b[i / 8] >> (7 - i % 8)) & 1; };
    auto set = [&](int i, int v) {
        const unsigned char m = static_cast<unsigned char>(1 << (7 - i % 8));
        b[i / 8] = static_cast<unsigned char>(v ? (b[i / 8] | m) : (b[i / 8] & ~m));
    };
    for (const auto& [x, y] : kSwaps) {
        const int bx = bit(x), by = bit(y);
        set(x, by);
        set(y, bx);
    }
}

unsigned char mask(int i) {
    return i % 2 ? kMaskOdd : kMaskEven;
}

// One group: ten Latin-1 characters (blank-padded) as 20 digits.
QString codificarGrupo(const QByteArray& latin) {
    Bytes b;
    b.fill(' ');
    for (int i = 0; i < latin.size() && i < kLength; ++i)
        b[i] = static_cast<unsigned char>(latin[i]);
    for (int i = 1; i < kLength; ++i) b[i] = static_cast<unsigned char>(b[i] + shiftFor(b[0], i));
    for (int i = 0; i < kLength; ++i) b[i] = static_cast<unsigned char>(b[i] + mask(i));
    swapBits(b);
    QString out;
    for (unsigned char c : b) out += QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

// The ten bytes of one group of 20 digits, blanks kept; false when damaged.
bool decodificarGrupo(QStringView texto, Bytes& b) {
    for (int i = 0; i < kLength; ++i) {
        bool ok = false;
        const uint v = texto.mid(2 * i, 2).toUInt(&ok, 16);
        if (!ok || texto[2 * i] == QLatin1Char('+') || texto[2 * i] == QLatin1Char('-'))
            return false;
        b[i] = static_cast<unsigned char>(v);
    }
    swapBits(b);
    for (int i = 0; i < kLength; ++i) b[i] = static_cast<unsigned char>(b[i] - mask(i));
    // Undo the shift over all ten bytes before trimming: a shifted byte that
    // happens to be a blank is still a character of the password.
    for (int i = 1; i < kLength; ++i) b[i] = static_cast<unsigned char>(b[i] - shiftFor(b[0], i));
    return true;
}

}  // namespace

QString CodificarSenha(const QString& senha) {
    // Characters outside Latin-1 have no byte of their own here: they become '?'.
    return codificarGrupo(senha.left(kLength).toLatin1());
}

QString CodificarSenhaCompleta(const QString& senha) {
    const QByteArray latin = senha.toLatin1();
    QString out = codificarGrupo(latin.left(kLength));
    for (qsizetype i = kLength; i < latin.size(); i += kLength)
        out += codificarGrupo(latin.mid(i, kLength));
    return out;
}

QString DecodificarSenha(const QString& texto) {
    const qsizetype digitos = 2 * kLength;
    if (texto.isEmpty() || texto.size() % digitos != 0) return {};
    QByteArray latin;
    for (qsizetype g = 0; g < texto.size(); g += digitos) {
        Bytes b;
        if (!decodificarGrupo(QStringView(texto).sliced(g, digitos), b)) return {};
        latin.append(reinterpret_cast<const char*>(b.data()), kLength);
    }
    // Blanks are spaces and control characters, as the settings files have
    // always had them; only the ends of the whole password are trimmed.
    qsizetype from = 0, to = latin.size();
    while (from < to && static_cast<unsigned char>(latin[from]) <= ' ') ++from;
    while (to > from && static_cast<unsigned char>(latin[to - 1]) <= ' ') --to;
    return QString::fromLatin1(latin.constData() + from, to - from);
}

namespace {
// Position of the colon that ends a server name, or -1 when the string names none.
qsizetype fimDoServidor(const QString& banco) {
    const qsizetype p = banco.indexOf(QLatin1Char(':'));
    if (p < 0) return -1;
    if (p + 1 < banco.size() && banco[p + 1] == QLatin1Char('\\')) return -1;
    // A drive written with a forward slash (C:/dados) and a local absolute
    // path with a colon further on (/dados/a:b.fdb) name no server either.
    if (p == 1 && p + 1 < banco.size() && banco[p + 1] == QLatin1Char('/')) return -1;
    if (banco.startsWith(QLatin1Char('/'))) return -1;
    return p;
}
}  // namespace

QString ServidorDoBanco(const QString& banco) {
    const qsizetype p = fimDoServidor(banco);
    return p < 0 ? QStringLiteral("localhost") : banco.left(p);
}

LocalDoBanco SepararBanco(const QString& banco) {
    const qsizetype p = fimDoServidor(banco);
    if (p < 0) return {false, QStringLiteral("localhost"), banco};
    return {true, banco.left(p), banco.mid(p + 1)};
}

namespace {

// Characters of `texto`, a surrogate pair counted once; stops counting past
// `limite`.
qsizetype caracteres(QStringView texto, qsizetype limite) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < texto.size() && n <= limite; ++i, ++n)
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
    return n;
}

// The first `n` characters, never half a surrogate pair.
QStringView primeiros(QStringView texto, qsizetype n) {
    qsizetype i = 0;
    for (; i < texto.size() && n > 0; ++i, --n)
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
    return texto.first(i);
}

}  // namespace

void AcrescentarAjustado(QString& linha, QStringView texto, int largura) {
    if (largura <= 0) return;
    const qsizetype n = caracteres(texto, largura);
    if (n > largura) {
        if (largura <= 3) {
            linha += QStringView(u"...").first(largura);
        } else {
            linha += primeiros(texto, largura - 3);
            linha += QLatin1String("...");
        }
        return;
    }
    linha += texto;
    linha.resize(linha.size() + (largura - n), QLatin1Char(' '));
}

QString AjustarTexto(const QString& texto, int largura) {
    QString linha;
    AcrescentarAjustado(linha, texto, largura);
    return linha;
}

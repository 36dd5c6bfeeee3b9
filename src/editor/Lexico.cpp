/*
 * Splits SQL text into runs, each with a start, a length and a class for colouring. The
 * constructor fills a hash table with the reserved words and table names, and the scanner then
 * looks up each word it meets there, ignoring case. Scanning goes one line at a time, and the only
 * thing carried from a line to the next is whether a block comment is still open. That state can
 * also be had without producing runs, by a shorter scan that must follow the same rules for
 * comments and quotes. A whole text is handled by chaining the line scans and shifting their
 * positions.
 */
#include "editor/Lexico.h"

#include <bit>
#include <cstring>

namespace {

// Character kinds below 128; everything above is punctuation.
enum Tipo : std::uint8_t {
    // Also stands for characters from 128 up, so an accented letter ends a word and is coloured as
    // punctuation.
    Outro = 0,
    Letra,   // A-Z a-z _
    Digito,  // 0-9
    Ponto,   // .
    Hifen,   // -
    Barra,   // /
    Cerquilha,
    Apostrofo,
    Aspas,
};

// Indexed directly by character code, so a caller must know the code is below 128 before reading
// any of them.
struct Tabelas {
    std::uint8_t tipo[128];
    bool palavra[128];  // continues a word
    bool numero[128];   // continues a number: digits, points, hex letters, x, X, _
    char maiuscula[128];
    Tabelas() {
        for (int c = 0; c < 128; ++c) {
            const bool letra = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            const bool digito = c >= '0' && c <= '9';
            tipo[c] = letra ? Letra : digito ? Digito : Outro;
            palavra[c] = letra || digito;
            numero[c] = digito || c == '.' || c == '_' || c == 'x' || c == 'X' ||
                        (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            maiuscula[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
        tipo[int('.')] = Ponto;
        tipo[int('-')] = Hifen;
        tipo[int('/')] = Barra;
        tipo[int('#')] = Cerquilha;
        tipo[int('\'')] = Apostrofo;
        tipo[int('"')] = Aspas;
    }
};

// Built on the first call and shared from then on.
const Tabelas& tab() {
    static const Tabelas t;
    return t;
}

// A word's hash, taken as it is scanned: a rotation and an exclusive or for
// each character (two steps the processor cannot overlap, where a multiply
// would be four), and one multiply at the end to spread the bits.
constexpr std::uint64_t kHashBase = 0;

// The rotation makes the order of the letters count: from zero, "AB" gives 2146 and "BA" gives
// 2049. Callers pass the upper-case letter, which is what makes the hash ignore case.
inline std::uint64_t misturar(std::uint64_t h, char c) {
    return std::rotl(h, 5) ^ static_cast<std::uint8_t>(c);
}

// Keeps the high half of the product, because its low bits depend only on the low bits of `h`,
// that is, on the last letters of the word.
inline std::uint32_t fechar(std::uint64_t h) {
    return static_cast<std::uint32_t>((h * 0x9E3779B97F4A7C15ull) >> 32);
}

// Tests the bound first, so callers may ask about the position just past the end.
inline bool ehDigito(const QChar* p, qsizetype i, qsizetype n) {
    return i < n && p[i].unicode() >= '0' && p[i].unicode() <= '9';
}

// Appends a run, joining it to the previous one of the same class.
inline void emitir(std::vector<Trecho>& saida, qsizetype inicio, qsizetype fim, Classe c) {
    if (!saida.empty()) {
        Trecho& ultimo = saida.back();
        // Punctuation can arrive in pieces: in "+-" the hyphen stops the first run and is emitted
        // on its own, and here the two become one run of length 2.
        if (ultimo.classe == c && ultimo.inicio + ultimo.tamanho == inicio) {
            ultimo.tamanho += static_cast<int>(fim - inicio);
            return;
        }
    }
    saida.push_back({static_cast<int>(inicio), static_cast<int>(fim - inicio), c});
}

// Position of the next "*/" at or after `de`, or -1.
inline qsizetype fimDoComentario(const QChar* p, qsizetype de, qsizetype n) {
    for (qsizetype i = de; i + 1 < n; ++i)
        if (p[i].unicode() == '*' && p[i + 1].unicode() == '/') return i;
    return -1;
}

}  // namespace

// Linear probing from the slot the hash picks. Hash and length are compared before the letters, so
// most mismatches cost no string comparison. The characters of `p` must be below 128, as they
// index the upper-case table unchecked.
inline const Lexico::Entrada* Lexico::procurar(const QChar* p, qsizetype n,
                                               std::uint32_t hash) const {
    const Tabelas& tb = tab();
    for (std::uint32_t i = hash & mascara_;; i = (i + 1) & mascara_) {
        const Entrada& e = tabela_[i];
        // An empty slot ends the search. The loop has no other stop for a word that is not there,
        // so the table must never be full.
        if (e.tamanho == 0) return nullptr;
        if (e.hash != hash || e.tamanho != n) continue;
        const char* k = chaves_.data() + e.inicio;
        qsizetype j = 0;
        while (j < n && tb.maiuscula[p[j].unicode()] == k[j]) ++j;
        if (j == n) return &e;
    }
}

Lexico::Lexico(const QStringList& reservadas, const QStringList& tabelas) {
    std::uint32_t tamanho = 64;
    // Keeps more than half of the slots empty, and the size a power of two so that `mascara_` can
    // replace a division. With 100 words the bound is 202 and the size goes 64, 128, 256.
    while (tamanho < 2 * static_cast<std::uint32_t>(reservadas.size() + tabelas.size()) + 2)
        tamanho *= 2;
    tabela_.assign(tamanho, Entrada{});
    mascara_ = tamanho - 1;
    // Reserved words go in first, so a table with the same name as one keeps the reserved class.
    for (const QString& p : reservadas) inserir(p, Classe::Reservada);
    for (const QString& p : tabelas) inserir(p, Classe::Tabela);
}

void Lexico::inserir(const QString& palavra, Classe classe) {
    const QString t = palavra.trimmed();
    // The length is stored in 16 bits.
    if (t.isEmpty() || t.size() > 0xffff) return;
    // Only what the rules can make a word can ever match one.
    const Tabelas& tb = tab();
    if (t[0].unicode() >= 128 || tb.tipo[t[0].unicode()] != Letra) return;
    std::uint64_t m = kHashBase;
    for (QChar c : t) {
        if (c.unicode() >= 128 || !tb.palavra[c.unicode()]) return;
        m = misturar(m, tb.maiuscula[c.unicode()]);
    }
    // Must be computed exactly as the scan does, from upper-case letters and the same base, or the
    // word would never be found.
    const std::uint32_t h = fechar(m);
    if (procurar(t.constData(), t.size(), h)) return;  // the first entry wins
    Entrada e;
    e.hash = h;
    // An offset rather than a pointer, since `chaves_` may move as it grows.
    e.inicio = static_cast<std::uint32_t>(chaves_.size());
    e.tamanho = static_cast<std::uint16_t>(t.size());
    e.classe = classe;
    for (QChar c : t) chaves_.push_back(tb.maiuscula[c.unicode()]);
    std::uint32_t i = h & mascara_;
    while (tabela_[i].tamanho != 0) i = (i + 1) & mascara_;
    tabela_[i] = e;
    // Lets the scan skip the lookup for words longer than any key.
    if (t.size() > maiorChave_) maiorChave_ = t.size();
}

// Classifies a word already cut out, with the same hash as the scan. Its characters must be below
// 128; an empty word comes back as an ordinary one.
Classe Lexico::classeDaPalavra(const QChar* p, qsizetype n) const {
    if (n > maiorChave_) return Classe::Palavra;
    const Tabelas& tb = tab();
    std::uint64_t h = kHashBase;
    for (qsizetype i = 0; i < n; ++i) h = misturar(h, tb.maiuscula[p[i].unicode()]);
    const Entrada* e = procurar(p, n, fechar(h));
    return e ? e->classe : Classe::Palavra;
}

// Appends to `saida` without clearing it, with positions counted from `p`. The runs cover the line
// without gaps, and the result is the state to pass for the next line. With SELECT reserved,
// "SELECT 'a' -- x" gives a reserved word at 0-6, punctuation at 6-7, text at 7-10, punctuation at
// 10-11 and a comment at 11-15.
Lexico::Estado Lexico::linha(const QChar* p, qsizetype n, Estado estado,
                             std::vector<Trecho>& saida) const {
    const Tabelas& tb = tab();
    qsizetype i = 0;
    if (estado == DentroDeComentario) {
        const qsizetype j = fimDoComentario(p, 0, n);
        if (j < 0) {
            // An empty line inside a comment gives no run but keeps the comment open.
            if (n > 0) emitir(saida, 0, n, Classe::Comentario);
            return DentroDeComentario;
        }
        emitir(saida, 0, j + 2, Classe::Comentario);
        i = j + 2;
    }
    while (i < n) {
        const char16_t c = p[i].unicode();
        const std::uint8_t tipo = c < 128 ? tb.tipo[c] : std::uint8_t(Outro);
        switch (tipo) {
            case Letra: {
                // The hash is taken as the word is scanned: no second pass.
                std::uint64_t h = misturar(kHashBase, tb.maiuscula[c]);
                qsizetype j = i + 1;
                while (j < n) {
                    const char16_t d = p[j].unicode();
                    if (d >= 128 || !tb.palavra[d]) break;
                    h = misturar(h, tb.maiuscula[d]);
                    ++j;
                }
                Classe classe = Classe::Palavra;
                if (j - i <= maiorChave_)
                    if (const Entrada* e = procurar(p + i, j - i, fechar(h))) classe = e->classe;
                emitir(saida, i, j, classe);
                i = j;
                continue;
            }
            case Digito:
            case Ponto:
                if (ehDigito(p, i + 1, n)) {
                    qsizetype j = i + 1;
                    while (j < n) {
                        const char16_t d = p[j].unicode();
                        if (d >= 128 || !tb.numero[d]) break;
                        // Two points in a row end the number before them: in "10..20" the first
                        // run is just "10".
                        if (d == '.' && j + 1 < n && p[j + 1].unicode() == '.') break;
                        ++j;
                    }
                    emitir(saida, i, j, Classe::Numero);
                    i = j;
                    continue;
                }
                break;
            case Hifen:
                if (i + 1 < n && p[i + 1].unicode() == '-') {
                    emitir(saida, i, n, Classe::Comentario);
                    return Normal;
                }
                break;
            case Barra:
                if (i + 1 < n && p[i + 1].unicode() == '/') {
                    emitir(saida, i, n, Classe::Comentario);
                    return Normal;
                }
                if (i + 1 < n && p[i + 1].unicode() == '*') {
                    const qsizetype j = fimDoComentario(p, i + 2, n);
                    if (j < 0) {
                        emitir(saida, i, n, Classe::Comentario);
                        return DentroDeComentario;
                    }
                    emitir(saida, i, j + 2, Classe::Comentario);
                    i = j + 2;
                    continue;
                }
                break;
            case Cerquilha:
                emitir(saida, i, n, Classe::Comentario);
                return Normal;
            case Apostrofo: {
                qsizetype j = i + 1;
                while (j < n && p[j].unicode() != '\'') ++j;
                // An unclosed string stops at the end of the line and does not reach the next. A
                // doubled quote needs no case of its own: 'it''s' is read as two strings, 0-4 and
                // 4-7, which `emitir` joins.
                j = j < n ? j + 1 : n;
                emitir(saida, i, j, Classe::Texto);
                i = j;
                continue;
            }
            case Aspas: {
                // A backslash takes the next character with it, so \" does not end the string.
                qsizetype j = i + 1;
                while (j < n) {
                    const char16_t d = p[j].unicode();
                    if (d == '\\') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    if (d == '"') break;
                }
                // A backslash as the last character moves `j` one past the end.
                if (j > n) j = n;
                emitir(saida, i, j, Classe::Texto);
                i = j;
                continue;
            }
            default:
                break;
        }
        // Punctuation: this character and the plain ones after it.
        qsizetype j = i + 1;
        // The first character is taken whatever its kind, so a lone hyphen or slash still advances
        // the scan.
        while (j < n) {
            const char16_t d = p[j].unicode();
            if (d < 128 && tb.tipo[d] != Outro) break;
            ++j;
        }
        emitir(saida, i, j, Classe::Pontuacao);
        i = j;
    }
    return Normal;
}

// Gives the state `linha` would return, without lookups or runs. A change to how comments or
// quotes are read there has to be made here too.
Lexico::Estado Lexico::estadoAoFim(const QChar* p, qsizetype n, Estado estado) {
    qsizetype i = 0;
    if (estado == DentroDeComentario) {
        const qsizetype j = fimDoComentario(p, 0, n);
        if (j < 0) return DentroDeComentario;
        i = j + 2;
    }
    // Words, numbers and punctuation hold none of the characters below, so
    // going over them one character at a time meets what `linha` meets.
    while (i < n) {
        const char16_t c = p[i].unicode();
        // Zero past the end matches none of the pairs tested below.
        const char16_t d = i + 1 < n ? p[i + 1].unicode() : 0;
        if ((c == '-' && d == '-') || (c == '/' && d == '/') || c == '#') return Normal;
        if (c == '/' && d == '*') {
            const qsizetype j = fimDoComentario(p, i + 2, n);
            if (j < 0) return DentroDeComentario;
            i = j + 2;
        } else if (c == '\'') {
            qsizetype j = i + 1;
            while (j < n && p[j].unicode() != '\'') ++j;
            // May land past `n` when the quote is not closed, which simply ends the loop.
            i = j + 1;
        } else if (c == '"') {
            qsizetype j = i + 1;
            while (j < n) {
                const char16_t e = p[j].unicode();
                if (e == '\\') {
                    j += 2;
                    continue;
                }
                ++j;
                if (e == '"') break;
            }
            i = j;
        } else {
            ++i;
        }
    }
    return Normal;
}

// Returns the runs of the whole text, with positions counted from its start.
std::vector<Trecho> AnalisarTexto(const Lexico& lexico, const QString& texto) {
    std::vector<Trecho> todos;
    std::vector<Trecho> linha;
    Lexico::Estado estado = Lexico::Normal;
    const QChar* p = texto.constData();
    const qsizetype n = texto.size();
    qsizetype inicio = 0;
    // The extra turn at `i == n` closes the last line, which has no break after it.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && p[i] != QLatin1Char('\n') && p[i] != QChar::ParagraphSeparator) continue;
        // `linha` only appends, so runs of the previous line would otherwise be added again.
        linha.clear();
        estado = lexico.linha(p + inicio, i - inicio, estado, linha);
        for (Trecho t : linha) {
            t.inicio += static_cast<int>(inicio);
            // Not joined to the run before it: in "A\n;" the line break and the semicolon stay two
            // runs, whereas in ";\n" the break is merged into the semicolon's run.
            todos.push_back(t);
        }
        // The line break itself is punctuation.
        if (i < n) emitir(todos, i, i + 1, Classe::Pontuacao);
        inicio = i + 1;
    }
    return todos;
}

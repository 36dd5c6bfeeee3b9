// Windows-style initialisation files ("[SECAO]" lines, then "CHAVE=valor"
// lines), read and written the way the system's profile routines do, byte for
// byte. QSettings escapes values and reorders the file, so it does not serve.
//
// The rules:
// - An absent or unreadable file reads as empty; saving creates it.
// - Section and key names are compared without regard to letter case (ASCII,
//   and beyond it when both are valid UTF-8) and with blanks (space, tab)
//   around them ignored. The first section of a name and its first key of a
//   name are the ones read and written.
// - A key line is split at its first "="; blanks around the key and around
//   the value are dropped on reading, as the system routines do. Nothing else
//   is touched: no escapes, no quotes taken off, "\", "\"", ";" and "=" inside
//   a value belong to it. A value cannot hold a line break: what follows it
//   becomes a line of its own when the file is read again.
// - A line whose first non-blank character is ";" is a comment. Comments,
//   blank lines, lines without "=" and lines before the first section are not
//   entries, and are written back as they were.
// - Lines end at LF (a CR before it belongs to the line end); every line is
//   written back ending in CR LF, the lines not changed with their bytes
//   unchanged. A new key goes after the last entry of its section, a new
//   section at the end of the file.
// - Texts are stored as UTF-8, the locale's encoding here; a value that is
//   not valid UTF-8 reads as Windows-1252 (files of older versions), and a
//   text written over a value it equals leaves the value's bytes as they were.
//   The Bytes calls read and write the raw bytes, for values that must go back
//   exactly as they came (a file may hold any 8-bit text).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {

class ArquivoPerfil {
public:
    enum class Acesso {
        SoDono,  // mode 0600: these files hold scrambled passwords
        Padrao,  // an existing file keeps its mode, a new one gets 0666 less the umask
    };

    // Reads the file now; later changes stay in memory until salvar().
    explicit ArquivoPerfil(const QString& caminho);
    // As if the file held `dados`; nothing is read.
    ArquivoPerfil(const QString& caminho, QByteArrayView dados);

    const QString& caminho() const { return caminho_; }

    QString lerTexto(const QString& secao, const QString& chave, const QString& padrao = {}) const;
    QByteArray lerBytes(const QString& secao, const QString& chave,
                        const QByteArray& padrao = {}) const;
    // Decimal, with an optional sign; anything else (or a missing key) gives `padrao`.
    int lerInteiro(const QString& secao, const QString& chave, int padrao = 0) const;
    bool existeSecao(const QString& secao) const;
    bool existeChave(const QString& secao, const QString& chave) const;

    void gravarTexto(const QString& secao, const QString& chave, const QString& valor);
    void gravarBytes(const QString& secao, const QString& chave, const QByteArray& valor);
    void gravarInteiro(const QString& secao, const QString& chave, int valor);

    struct Valor {
        QString chave;     // as the file spells it
        QByteArray valor;  // raw bytes
    };
    // The entries of the section, in file order, each key once (its first
    // line, the one lerBytes reads). One pass over the section.
    std::vector<Valor> entradas(const QString& secao) const;
    // The same as gravarBytes for each value in order, in one pass over the
    // section: for writing thousands of keys.
    void gravarVarios(const QString& secao, const std::vector<Valor>& valores);

    // Names in file order, each once.
    QStringList secoes() const;
    QStringList chaves(const QString& secao) const;

    // Every section of that name goes, with all its lines.
    void apagarSecao(const QString& secao);
    // Every line of that key in the section goes.
    void apagarChave(const QString& secao, const QString& chave);

    // The bytes salvar() writes.
    QByteArray conteudo() const;

    // Rewrites the whole file through a temporary file and a rename, so that a
    // failure leaves the old file whole. Throws std::runtime_error on failure.
    void salvar(Acesso acesso = Acesso::SoDono) const;

private:
    void separarLinhas(QByteArrayView dados);

    struct Trecho {
        std::size_t inicio;  // first line after the header
        std::size_t fim;     // the next header, or the end
    };

    std::optional<Trecho> trechoDaSecao(const QString& secao, std::size_t aPartirDe = 0) const;
    // Index of the first line of `chave` inside the section.
    std::optional<std::size_t> linhaDaChave(const Trecho& trecho, const QString& chave) const;

    QString caminho_;
    std::vector<QByteArray> linhas_;  // without their line ends
};

}  // namespace platform

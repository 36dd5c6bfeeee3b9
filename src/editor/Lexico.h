#pragma once
// The SQL lexer behind the editor's colours: one line at a time, carrying
// from line to line whether a "/*" comment is still open.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

enum class Classe : std::uint8_t {
    Comentario = 1,
    Palavra = 2,
    Reservada = 3,
    Numero = 4,
    Pontuacao = 5,
    Texto = 6,
    Tabela = 7,
};

// A run of characters of one class; adjacent runs always differ in class.
struct Trecho {
    int inicio;
    int tamanho;
    Classe classe;
    bool operator==(const Trecho&) const = default;
};

class Lexico {
public:
    // What a line leaves open for the next one.
    enum Estado : int { Normal = 0, DentroDeComentario = 1 };

    // Words are matched ignoring letter case, reserved words before table
    // names; entries are trimmed of blanks first.
    Lexico(const QStringList& reservadas, const QStringList& tabelas);

    // Appends the runs of one line (no line break in it) to `saida` and returns
    // the state the next line starts in.
    Estado linha(const QChar* texto, qsizetype n, Estado estado, std::vector<Trecho>& saida) const;
    Estado linha(const QString& texto, Estado estado, std::vector<Trecho>& saida) const {
        return linha(texto.constData(), texto.size(), estado, saida);
    }

    // The state `linha` returns for the same line, without making its runs:
    // only quotes and comments can change it.
    static Estado estadoAoFim(const QChar* texto, qsizetype n, Estado estado);

    // The class of a word that the rules made a word.
    Classe classeDaPalavra(const QChar* p, qsizetype n) const;

private:
    struct Entrada {
        std::uint32_t hash = 0;
        std::uint32_t inicio = 0;  // in chaves_
        std::uint16_t tamanho = 0;
        Classe classe = Classe::Palavra;
    };
    void inserir(const QString& palavra, Classe classe);
    const Entrada* procurar(const QChar* p, qsizetype n, std::uint32_t hash) const;

    std::vector<Entrada> tabela_;  // open addressing, power-of-two size
    std::vector<char> chaves_;     // upper-case ASCII keys
    std::uint32_t mascara_ = 0;
    qsizetype maiorChave_ = 0;
};

// The runs of a whole text, line by line (lines end at "\n" or U+2029), for
// tests and for measuring the lexer alone. Each run's start counts from the
// start of the text.
std::vector<Trecho> AnalisarTexto(const Lexico& lexico, const QString& texto);

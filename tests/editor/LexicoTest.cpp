// The lexer of the colouring on a table of inputs, and the reserved-word list.
#include <gtest/gtest.h>

#include "editor/Lexico.h"
#include "editor/Reservadas.h"
#include "support/Printers.h"
#include "workspace/Global.h"

namespace {

// One digit per character: the class of the run that holds it.
QString classes(const QString& texto, const QStringList& tabelas = {}) {
    // Rebuilds the shared list before the lexer is given it, so the result does not depend on what
    // an earlier test left there.
    MontarReservadas();
    const Lexico lexico(ListaReservadas(), tabelas);
    // Starts as all zeros, a digit no expected string uses, so a character that no run covers
    // fails the comparison just as a wrong class does.
    QString saida(texto.size(), QLatin1Char('0'));
    for (const Trecho& t : AnalisarTexto(lexico, texto))
        for (int i = t.inicio; i < t.inicio + t.tamanho; ++i)
            saida[i] = QLatin1Char(char('0' + int(t.classe)));
    return saida;
}

struct Caso {
    const char* texto;
    const char*
        esperado;  // 1 comment, 2 word, 3 reserved, 4 number, 5 punctuation, 6 string, 7 table
};

TEST(Lexico, ClassesOfEveryRule) {
    const Caso casos[] = {
        {"", ""},
        {"SELECT NOME FROM CLIENTES ", "33333352222533335777777775"},
        {"select Nome", "33333352222"},
        {"RIGTH RIGHT", "33333522222"},
        {"_X1 A_B9", "22252222"},
        {"SELECT*FROM", "33333353333"},
        {"A = 5 ", "255555"},
        {"5", "5"},
        {"15 .5", "44544"},
        {"1.2.3", "54444"},
        {"12..3", "44544"},
        {"15AF 15G", "44445442"},
        {"0x1F", "5222"},
        {"A - B / C", "255525552"},
        {"-- nota\nX", "111111152"},
        {"// nota", "1111111"},
        {"# nota", "111111"},
        {"X /* um\ndois\ntres */ Y", "2511111511115111111152"},
        {"/* aberto\nSELECT", "1111111115111111"},
        {"/*/ X", "11111"},
        {"'abc' 'd", "66666566"},
        {"'a\nB", "6652"},
        {"'it''s'", "6666666"},
        {"\"a\\\"b\" X", "66666652"},
        {"\"a\\\\\" X", "6666652"},
        {"AÇÃO", "2552"},
    };
    for (const Caso& c : casos) {
        // Decoding as UTF-8 makes each accented letter one character, so "AÇÃO" needs four digits,
        // not six.
        const QString texto = QString::fromUtf8(c.texto);
        EXPECT_EQ(classes(texto, {"CLIENTES"}), QString::fromLatin1(c.esperado)) << c.texto;
    }
}

TEST(Lexico, TableNamesIgnoreCaseAndBlanksAndGiveWayToReservedWords) {
    // Names match as whole words: ITENSX stays an ordinary word although it begins with a table's
    // name.
    EXPECT_EQ(classes("clientes Itens ITENSX", {"  CLIENTES ", "itens", "SELECT", "COM$DOLAR"}),
              "777777775777775222222");
    EXPECT_EQ(classes("SELECT", {"SELECT"}), "333333");
    EXPECT_EQ(classes("CLIENTES"), "22222222");
}

TEST(Lexico, CarriesAnOpenCommentFromLineToLine) {
    MontarReservadas();
    const Lexico lexico(ListaReservadas(), {});
    std::vector<Trecho> t;
    EXPECT_EQ(lexico.linha(QStringLiteral("A /* B"), Lexico::Normal, t),
              Lexico::DentroDeComentario);
    t.clear();
    EXPECT_EQ(lexico.linha(QStringLiteral("SELECT"), Lexico::DentroDeComentario, t),
              Lexico::DentroDeComentario);
    EXPECT_EQ(t, (std::vector<Trecho>{{0, 6, Classe::Comentario}}));
    t.clear();
    EXPECT_EQ(lexico.linha(QStringLiteral("*/ FROM"), Lexico::DentroDeComentario, t),
              Lexico::Normal);
    // The closing mark belongs to the comment's run, so the blank starts at 2 and FROM at 3.
    EXPECT_EQ(
        t, (std::vector<Trecho>{
               {0, 2, Classe::Comentario}, {2, 1, Classe::Pontuacao}, {3, 4, Classe::Reservada}}));
}

// The state a line leaves, found without its runs, is the lexer's own.
TEST(Lexico, TheStateAtTheEndOfALineAloneIsTheLexersOwn) {
    MontarReservadas();
    const Lexico lexico(ListaReservadas(), {});
    QStringList linhas = {
        "",       "/*",          "*/",         "/* */", "a /* b",        "'/*'",
        "\"/*\"", "\"\\\" /*\"", "\"a\\\"",    "-- /*", "// /*",         "# /*",
        "5-/*",   "x/*/",        "'it''s' /*", "\"a\\", "/*/ */ /*",     ".5/* x */",
        "*/ /*",  "- -/*",       "'open /*",   "\"\\",  "a\"b\\\"\" /*", "/**/",
        "/ * /*"};
    // And lines made of the characters that matter, at random.
    const QString letras = QStringLiteral("/*-#'\"\\ a5.");
    // A fixed seed gives the same lines on every run, so a failure can be repeated; the unsigned
    // arithmetic simply wraps.
    std::uint32_t semente = 7;
    for (int i = 0; i < 3000; ++i) {
        QString l;
        // Lengths go from 0 to 11; the seed 7 makes the first line seven characters long.
        const int n = int(semente % 12);
        for (int k = 0; k < n; ++k) {
            semente = semente * 1103515245u + 12345u;
            l += letras[int((semente >> 16) % letras.size())];
        }
        // Moves the seed on even when the line is empty; otherwise a seed divisible by 12 would
        // give empty lines for the rest of the loop.
        semente = semente * 1103515245u + 12345u;
        linhas << l;
    }
    for (const QString& l : linhas)
        for (Lexico::Estado e : {Lexico::Normal, Lexico::DentroDeComentario}) {
            std::vector<Trecho> trechos;
            EXPECT_EQ(Lexico::estadoAoFim(l.constData(), l.size(), e), lexico.linha(l, e, trechos))
                << l.toStdString() << " from state " << int(e);
        }
}

TEST(Reservadas, TheBuiltInListAsUsersKnowIt) {
    // A leftover entry shows that the build replaces the list: were it appended to, "old" would
    // still come first.
    ListaReservadas() = QStringList{"old"};
    MontarReservadas();
    const QStringList& r = ListaReservadas();
    // Stops the test here on a wrong size, since the fixed positions read below could lie outside
    // the list.
    ASSERT_EQ(r.size(), 110);
    EXPECT_EQ(r.first(), "SELECT");
    EXPECT_EQ(r.last(), "NULLIF");
    EXPECT_EQ(r[12], "SET");
    // Repeated words keep both places; dropping one would shift every later position.
    EXPECT_EQ(r[40], "SET");
    EXPECT_EQ(r[35], "VARCHAR");
    EXPECT_EQ(r[82], "VARCHAR");
    EXPECT_EQ(r[24], "RIGTH");
    EXPECT_FALSE(r.contains("RIGHT"));
    EXPECT_EQ(r.mid(89, 5), (QStringList{"EXPORTAR", "XML", "TXT", "GDB", "XLS"}));
    EXPECT_EQ(r.count("SET"), 2);
    EXPECT_EQ(r.count("VARCHAR"), 2);
}

}  // namespace

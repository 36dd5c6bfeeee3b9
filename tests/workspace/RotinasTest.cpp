/*
 * Runs tables of inputs through the password scrambler, the splitter of database strings and the
 * function that fits text to a width. The password tests go both ways, coding text to groups of 20
 * hexadecimal digits and decoding it again, while fixed pairs tie each direction to known values.
 * The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "workspace/Rotinas.h"

namespace {

TEST(Senha, RoundTripsPasswordsOfUpToTenCharacters) {
    const QString cases[] = {"",      "a",         "masterkey",  "0123456789",
                             "ação!", "p@ss word", "~~~~~~~~~~", QString(10, QChar(0xFF))};
    const QRegularExpression hex20("^[0-9A-F]{20}$");
    for (const QString& pw : cases) {
        const QString coded = CodificarSenha(pw);
        EXPECT_TRUE(hex20.match(coded).hasMatch()) << coded.toStdString();
        EXPECT_EQ(DecodificarSenha(coded), pw) << pw.toStdString();
    }
    // Every first character and every byte value must come back, whatever the shift gives.
    for (int first = 33; first < 256; ++first) {
        QString pw{QChar(first)};
        // The remainder plus 33 stays within 33 to 255, so it fits one byte and leaves out the
        // blank, 32. For first = 33 and i = 1: 1023 + 57 = 1080, remainder 188, character 221.
        for (int i = 1; i < 10; ++i) pw += QChar((first * 31 + i * 57) % 223 + 33);
        ASSERT_EQ(DecodificarSenha(CodificarSenha(pw)), pw) << first;
    }
}

// Every Banco.exp and Bancos.ini ever saved holds these: a change of the
// scrambler's constants must fail here, not in the users' files.
TEST(Senha, GoldenValuesOfSavedFiles) {
    const std::pair<const char*, const char*> golden[] = {{"masterkey", "1454FE558C67AF78D6A4"},
                                                          {"", "D34F83A3DB97F5A70ECB"},
                                                          {"a", "0806886AA26EBC6CD692"},
                                                          {"0123456789", "D7C003245F2C7B2E9758"},
                                                          {"ação!", "0CD509B7A366BC6ED696"}};
    for (const auto& [senha, codificada] : golden) {
        EXPECT_EQ(CodificarSenha(QString::fromUtf8(senha)), codificada) << senha;
        EXPECT_EQ(DecodificarSenha(codificada), QString::fromUtf8(senha)) << senha;
    }
}

TEST(Senha, KeepsTenCharactersAndDropsSurroundingBlanks) {
    EXPECT_EQ(DecodificarSenha(CodificarSenha("abcdefghijKLM")), "abcdefghij");
    // Seven characters fit within the ten, so the blanks go by trimming, not by the length limit.
    EXPECT_EQ(DecodificarSenha(CodificarSenha("  pad  ")), "pad");
    EXPECT_NE(CodificarSenha("abc"), CodificarSenha("abd"));
}

// Longer passwords: the old scramble of the first ten characters, then a
// group of 20 digits for each next ten, blanks inside kept.
TEST(Senha, LongerPasswordsRoundTripAfterTheOldScramble) {
    // The third text has blanks as its 10th and 21st characters: one ends the first group and the
    // other starts the third, so trimming each group on its own would lose them.
    const QString cases[] = {"abcdefghijK", "Senha16Caracter!", "abcdefghi jklmnopqrs tu",
                             "AbC12xYz09" + QString(20, 'Q')};
    for (const QString& pw : cases) {
        const QString coded = CodificarSenhaCompleta(pw);
        // Rounds up to whole groups: 11 characters give (11 + 9) / 10 = 2 groups, and exactly 30
        // give 3, not 4.
        EXPECT_EQ(coded.size(), 20 * ((pw.size() + 9) / 10)) << pw.toStdString();
        EXPECT_EQ(coded.left(20), CodificarSenha(pw)) << pw.toStdString();
        EXPECT_EQ(DecodificarSenha(coded), pw) << pw.toStdString();
    }
    EXPECT_EQ(CodificarSenhaCompleta("masterkey"), CodificarSenha("masterkey"));
    // Two groups cut to 39 digits: one missing digit voids the whole value, instead of giving back
    // the first ten characters.
    EXPECT_EQ(DecodificarSenha(CodificarSenhaCompleta("abcdefghij").repeated(2).left(39)), "");
}

TEST(Senha, DamagedValuesDecodeToEmpty) {
    // Two of these have the right 20 characters but one that is no digit: a final G, and a leading
    // plus sign that a number parser could accept.
    const char* damaged[] = {
        "NADA", "", "123", "0123456789ABCDEF012G", "0123456789ABCDEF01234", "+1234567890ABCDEF012",
        "zz"};
    for (const char* text : damaged) EXPECT_EQ(DecodificarSenha(text), "") << text;
    // Lower-case hexadecimal is still hexadecimal.
    EXPECT_EQ(DecodificarSenha(CodificarSenha("abc").toLower()), "abc");
}

TEST(ServidorDoBanco, EveryFormOfDatabaseString) {
    struct Caso {
        const char* banco;
        const char* servidor;
        bool temServidor;
        const char* caminho;
    };
    // A single letter before the colon is a drive, and a colon after a leading slash belongs to
    // the path. Otherwise the first colon splits, so a drive's colon after "srv01:" stays in the
    // path.
    const Caso casos[] = {
        {"C:\\dados\\x.gdb", "localhost", false, "C:\\dados\\x.gdb"},
        {"srv01:C:\\dados\\x.gdb", "srv01", true, "C:\\dados\\x.gdb"},
        {"x.gdb", "localhost", false, "x.gdb"},
        {"", "localhost", false, ""},
        {"/dados/x.fdb", "localhost", false, "/dados/x.fdb"},
        {"/dados/a:b.fdb", "localhost", false, "/dados/a:b.fdb"},
        {"C:/dados/x.gdb", "localhost", false, "C:/dados/x.gdb"},
        {"srv01:/dados/x.fdb", "srv01", true, "/dados/x.fdb"},
        {"127.0.0.1/3051:/dados/x.fdb", "127.0.0.1/3051", true, "/dados/x.fdb"},
        {"localhost:employee", "localhost", true, "employee"},
        {"srv01:", "srv01", true, ""},
    };
    for (const Caso& c : casos) {
        const QString banco = QString::fromUtf8(c.banco);
        EXPECT_EQ(ServidorDoBanco(banco), QString::fromUtf8(c.servidor)) << c.banco;
        const LocalDoBanco local = SepararBanco(banco);
        EXPECT_EQ(local.servidor, QString::fromUtf8(c.servidor)) << c.banco;
        EXPECT_EQ(local.temServidor, c.temServidor) << c.banco;
        EXPECT_EQ(local.caminho, QString::fromUtf8(c.caminho)) << c.banco;
    }
}

}  // namespace

namespace {

// "abcdef" at width 5 keeps 5 - 3 = 2 letters before the dots; at 3 or less, a text that is too
// long becomes dots alone, as many as the width.
TEST(AjustarTexto, CortaComReticenciasOuCompletaComBrancos) {
    const struct {
        const char* texto;
        int largura;
        const char* esperado;
    } casos[] = {
        {"abc", 5, "abc  "},   {"abcde", 5, "abcde"}, {"abcdef", 5, "ab..."}, {"abcd", 3, "..."},
        {"abcd", 2, ".."},     {"ab", 2, "ab"},       {"abc", 0, ""},         {"", 3, "   "},
        {"ação", 6, "ação  "}, {"ação€", 4, "a..."},  {"😀x", 2, "😀x"},        {"😀😀😀😀😀", 4, "😀..."},
    };
    for (const auto& c : casos) {
        const QString r = AjustarTexto(QString::fromUtf8(c.texto), c.largura);
        EXPECT_EQ(r, QString::fromUtf8(c.esperado)) << c.texto << " / " << c.largura;
        // Widths count code points: "😀..." is 5 UTF-16 units to QString::size() but 4 after
        // toUcs4().
        EXPECT_EQ(r.toUcs4().size(), std::max(c.largura, 0)) << c.texto;
    }
}

}  // namespace

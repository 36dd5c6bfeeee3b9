/*
 * Writes a result into a workbook cell by cell, entirely inside the constructor: a heading, a line
 * of column labels, then one line for each row of the source. The source is read the same way
 * whether it is a query or a table; only the heading differs. The normal and the failing path both
 * call concluir on the automation.
 */
#include "execution/Planilha.h"

#include <QLocale>
#include <array>

#include "execution/FonteDados.h"
#include "platform/AutomacaoPlanilha.h"
#include "platform/Dialogos.h"

namespace {

// Red sits in the lowest byte of a colour and blue in the third: 255 and 255 * 65536.
constexpr int kVermelho = 255;
constexpr int kAzul = 16711680;

}  // namespace

QString LetrasColuna(int i) {
    QString letras;
    // Base 26 without a zero digit, hence the 1 taken off at each step. For 28, 27 % 26 = 1 gives
    // "B", then 27 / 26 = 1 gives "A": "AB".
    for (int c = i; c > 0; c = (c - 1) / 26) letras.prepend(QChar(u'A' + (c - 1) % 26));
    return letras;
}

TPlanilha::TPlanilha(FonteDados& dados, const QString& titulo, long linhasPorPlanilha) {
    ExigirResultado(dados);
    platform::AutomacaoPlanilha excel(QString(), linhasPorPlanilha);
    try {
        excel.definirVisivel(true);
        excel.adicionarPasta();
        arquivo_ = excel.arquivo();
        excel.ativarJanela(excel.nomePastaAtiva());
        excel.ativarPlanilha(1, QStringLiteral("Plan1"));

        long linha = 1;
        if (dynamic_cast<FonteConsulta*>(&dados)) {
            excel.definirValor(QStringLiteral("A1"), QStringLiteral("RESULTADO OBTIDO PELA SQL:"));
            excel.definirCorFonte(QStringLiteral("A1"), kVermelho);
            linha = 2;
            excel.definirValor(QStringLiteral("A2"), titulo);
        } else {
            excel.definirValor(QStringLiteral("A1"),
                               QStringLiteral("Tabela : ") + dados.nomeTabela());
            excel.definirCorFonte(QStringLiteral("A1"), kVermelho);
        }
        ++linha;

        const int n = dados.campos();
        std::vector<QString> letras;
        letras.reserve(static_cast<size_t>(n));
        // LetrasColuna counts from 1 and the vector from 0, so letras[0] is "A". The letters are
        // worked out once, not again for each cell.
        for (int i = 1; i <= n; ++i) letras.push_back(LetrasColuna(i));
        QString celula;
        // Sees linha by reference, so it names cells of the current line. The returned text is
        // overwritten by the next call.
        const auto nomear = [&](int i) -> const QString& {
            celula = letras[static_cast<size_t>(i)];
            celula += QString::number(linha);
            return celula;
        };
        for (int i = 0; i < n; ++i) {
            excel.definirValor(nomear(i), dados.campo(i).displayLabel);
            excel.definirCorFonte(nomear(i), kAzul);
        }
        for (dados.primeiro(); !dados.fim(); dados.proximo()) {
            ++linha;
            // A null goes out as an empty text, not as an invalid QVariant.
            for (int i = 0; i < n; ++i)
                excel.definirValor(nomear(i), dados.nulo(i) ? QVariant(QString()) : dados.valor(i));
            excel.selecionar(QLatin1Char('A') + QString::number(linha));
        }
        excel.concluir();
    } catch (...) {
        try {
            excel.concluir();
        } catch (...) {
            // The first failure is the one to tell.
        }
        throw;
    }
    // Two sheets are reported as "Plan2", three as "Plan2 a Plan3".
    if (excel.planilhas() > 1) {
        const QString ultima = QStringLiteral("Plan%1").arg(excel.planilhas());
        platform::dialogos().informar(
            QStringLiteral("O resultado passou de %1 linhas, o limite de uma planilha: as linhas "
                           "seguintes estão em %2.")
                .arg(QLocale(QLocale::Portuguese, QLocale::Brazil)
                         .toString(excel.linhasPorPlanilha()),
                     excel.planilhas() == 2 ? ultima : QStringLiteral("Plan2 a ") + ultima));
    }
}

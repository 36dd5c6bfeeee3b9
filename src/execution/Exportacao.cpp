/*
 * Binds the export commands to the main windows. One service object, reached through Servico,
 * builds a row source over the main window's query or a given table and hands it to an exporter.
 * InstalarExportacao registers that object, then listens for janelaCriada, so only windows
 * announced after the call get their popup actions connected.
 */
#include "execution/Exportacao.h"

#include <QAction>
#include <QMenu>

#include "execution/ArqTxt.h"
#include "execution/CopiaBanco.h"
#include "execution/FonteDados.h"
#include "execution/Planilha.h"
#include "platform/Aplicacao.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoExportacao.h"

namespace {

TFPrincipal& janela() {
    TFPrincipal* j = FPrincipal();
    if (!j) throw std::runtime_error("Não há janela principal.");
    return *j;
}

class ExportacoesDaJanela final : public ServicoExportacao {
public:
    void Criarplanilha1Click() override {
        TFPrincipal& j = janela();
        FonteConsulta fonte(j.QSQL);
        TPlanilha planilha(fonte, j.TextoExecutado);
    }
    void Criartxt1Click() override {
        TFPrincipal& j = janela();
        FonteConsulta fonte(j.QSQL);
        TArqTxt arquivo(fonte, j.TextoExecutado);
    }
    void Criarbanco1Click() override { ::Criarbanco1Click(janela()); }
    void PlanilhaDaTabela(ib::Table& tabela) override {
        FonteTabela fonte(tabela);
        TPlanilha planilha(fonte, QString());
    }
};

}  // namespace

void InstalarExportacao() {
    // A second call would connect janelaCriada again, and one menu click would then run its export
    // twice.
    static bool instalado = false;
    if (instalado) return;
    instalado = true;
    static ExportacoesDaJanela exportacoes;
    Servico<ServicoExportacao>::instalar(exportacoes);
    QObject::connect(&TFPrincipal::avisos(), &AvisosPrincipal::janelaCriada, [](TFPrincipal& j) {
        const QList<QAction*> acoes = j.PopupDados->actions();
        void (ServicoExportacao::*comandos[])() = {&ServicoExportacao::Criarplanilha1Click,
                                                   &ServicoExportacao::Criartxt1Click,
                                                   &ServicoExportacao::Criarbanco1Click};
        // Actions pair with commands by position, so the popup's first three entries must follow
        // the array's order; a fourth stays unconnected, and a shorter menu ends the loop early.
        for (qsizetype i = 0; i < acoes.size() && i < 3; ++i) {
            // Copied because the array is gone by the time the action fires.
            const auto comando = comandos[i];
            QObject::connect(acoes[i], &QAction::triggered, &j, [comando] {
                platform::protegido(
                    [comando] { (Servico<ServicoExportacao>::obter().*comando)(); });
            });
        }
    });
}

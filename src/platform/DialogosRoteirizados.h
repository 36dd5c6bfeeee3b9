// Boxes answered from a script, for tests: every box is recorded in order and
// every question takes the next scripted answer.
//
//     platform::RoteiroDeDialogos roteiro;  // installed until the end of the scope
//     roteiro->responderSim().digitar("12");
//     ... run the code under test ...
//     EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
//     EXPECT_EQ(roteiro->textos(), QStringList({"Deseja continuar?", "Valor"}));
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "platform/Dialogos.h"

namespace platform {

enum class TipoCaixa {
    Confirmacao,
    ConfirmacaoAviso,
    ConfirmacaoOuCancelar,
    Erro,
    Informacao,
    Mensagem,
    Entrada,
    AbrirArquivo,
    AbrirArquivos,
    SalvarArquivo,
    Login,
};

QString nomeDoTipo(TipoCaixa tipo);

struct CaixaExibida {
    TipoCaixa tipo = TipoCaixa::Mensagem;
    QString titulo;
    // The message; the prompt of an input box; the database of the login
    // prompt; the filter of a file choice.
    QString texto;
    // The default of an input box; the initial user of the login prompt; the
    // proposed name of a file choice.
    QString padrao;
    OpcoesArquivo arquivo;  // file choices only
    QString resposta;  // what the box answered, as text ("Sim", the typed text, the paths, ...)
    // Empty when the box needed no answer or got a fitting one; otherwise why
    // it fell back to the safe answer (No, cancel, nothing chosen).
    QString problema;
};

class DialogosRoteirizados : public Dialogos {
public:
    // Scripted answers, taken in order by the boxes that ask something. Boxes
    // with OK only take none.
    DialogosRoteirizados& responderSim();
    DialogosRoteirizados& responderNao();
    DialogosRoteirizados& digitar(const QString& texto);
    DialogosRoteirizados& escolherArquivo(const QString& caminho);
    DialogosRoteirizados& escolherArquivos(const QStringList& caminhos);
    DialogosRoteirizados& entrarCom(const QString& usuario, const QString& senha);
    // Presses the default button on what is shown: Yes; OK with the default
    // text; OK on the login prompt with its initial values.
    DialogosRoteirizados& aceitar();
    // Cancels an input box, a file choice, the login prompt or a Yes/No/Cancel
    // question; a Yes/No question is answered No.
    DialogosRoteirizados& cancelar();

    const std::vector<CaixaExibida>& exibidos() const { return exibidos_; }
    QStringList textos() const;
    qsizetype respostasPendentes() const { return static_cast<qsizetype>(roteiro_.size()); }
    // Every question found a fitting answer and every answer was used.
    bool semSurpresas() const;
    // Boxes and leftover answers, one per line, for failure messages.
    QString relatorio() const;
    void limpar();

protected:
    bool perguntaSimNao(Icone icone, const QString& titulo, const QString& texto) override;
    Resposta3 perguntaSimNaoCancelar(const QString& titulo, const QString& texto) override;
    void caixaOk(Icone icone, const QString& titulo, const QString& texto) override;
    std::optional<QString> caixaEntrada(const QString& titulo, const QString& prompt,
                                        const QString& padrao) override;
    QStringList escolhaArquivos(ModoArquivo modo, const OpcoesArquivo& opcoes) override;
    std::optional<Login> caixaLogin(const QString& banco, const Login& inicial) override;

private:
    struct Resposta {
        enum class Tipo { Sim, Nao, Texto, Arquivos, Login, Aceitar, Cancelar } tipo;
        QStringList valores;
        QString descricao() const;
    };

    DialogosRoteirizados& roteirizar(Resposta resposta);
    // The next answer, or none (and the box's problem noted) when the script
    // is empty or its next answer does not fit one of `servem`.
    std::optional<Resposta> proxima(CaixaExibida& caixa,
                                    std::initializer_list<Resposta::Tipo> servem);
    void registrar(CaixaExibida caixa) { exibidos_.push_back(std::move(caixa)); }

    std::deque<Resposta> roteiro_;
    std::vector<CaixaExibida> exibidos_;
};

// Installs a fresh DialogosRoteirizados for the scope and puts the previous
// implementation back at its end.
class RoteiroDeDialogos {
public:
    RoteiroDeDialogos();
    ~RoteiroDeDialogos();
    RoteiroDeDialogos(const RoteiroDeDialogos&) = delete;
    RoteiroDeDialogos& operator=(const RoteiroDeDialogos&) = delete;

    DialogosRoteirizados* operator->() const { return roteiro_; }
    DialogosRoteirizados& operator*() const { return *roteiro_; }

private:
    DialogosRoteirizados* roteiro_;
    std::unique_ptr<Dialogos> anterior_;
};

}  // namespace platform

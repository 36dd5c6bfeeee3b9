/*
 * Opens the builder dialogs on request and registers the object that does so as a service. The
 * creation dialogs are locals run with exec(), so each is gone when its call returns, while the
 * column-type dialog is kept and reused, and the window for an existing generator is handed to the
 * caller. The main window is asked for at each call, not at installation.
 */
#include "builders/Construtores.h"

#include "builders/AlteraCampo.h"
#include "builders/CriaTabela.h"
#include "builders/CriarGenerator.h"
#include "builders/CriarIndece.h"
#include "builders/CriarProcedure.h"
#include "builders/CriarTrigger.h"
#include "builders/CriarView.h"
#include "builders/NewCampos.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoConexao.h"
#include "workspace/ServicoConstrutores.h"

namespace {

class ConstrutoresDaJanela final : public ServicoConstrutores {
public:
    void CriarTabela() override {
        TFCriaTabela dialogo(Servico<ServicoConexao>::obter().Janela());
        dialogo.exec();
    }
    void CriarView(const QString& titulo) override {
        TFCriarView dialogo(Servico<ServicoConexao>::obter().Janela());
        dialogo.setWindowTitle(titulo);
        dialogo.exec();
    }
    void CriarProcedure(const QString& titulo) override {
        TFCriarProcedure dialogo(Servico<ServicoConexao>::obter().Janela());
        dialogo.setWindowTitle(titulo);
        dialogo.exec();
    }
    void CriarGenerator(const QString& titulo) override {
        TFCriarGenerator dialogo(TFCriarGenerator::Modo::Novo,
                                 Servico<ServicoConexao>::obter().Janela());
        dialogo.setWindowTitle(titulo);
        dialogo.exec();
    }
    void CriarTrigger(const QString& titulo) override {
        TFCriarTrigger dialogo(Servico<ServicoConexao>::obter().Janela());
        dialogo.setWindowTitle(titulo);
        dialogo.exec();
    }
    void AlterarTipoCampo(const QString& campo, const QString& tabela) override {
        // The one made at start-up, or one made now that lives as long.
        QWidget* w = Servico<ServicoConexao>::obter().Janela();
        // Only direct children are searched, so a dialog of this type nested under another window
        // is not picked up.
        auto* dialogo =
            w ? w->findChild<TFAlteraCampo*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (!dialogo) dialogo = new TFAlteraCampo(w);
        dialogo->Campo = campo;
        // The dialog is reused, so an empty table name leaves the table of the previous call in
        // place, while the field is replaced each time.
        if (!tabela.isEmpty()) dialogo->Tabela = tabela;
        dialogo->exec();
    }
    // The window comes back not yet shown. The caller must set a caption holding "-" and the name
    // before it is activated, and must not use the pointer after closing, when the window deletes
    // itself.
    QWidget* AbrirGenerator(const QString& /*generator*/) override {
        // The name is read back from the caption the caller gives it.
        auto* janela = new TFCriarGenerator(TFCriarGenerator::Modo::Existente,
                                            Servico<ServicoConexao>::obter().Janela());
        janela->setAttribute(Qt::WA_DeleteOnClose);
        return janela;
    }
    bool NovoCampo(QWidget* dono, const QString& tabela) override {
        TFNewCampos dialogo(tabela, dono);
        return dialogo.exec() == QDialog::Accepted;
    }
    bool NovoIndice(QWidget* dono, const QString& tabela) override {
        TFCriarIndece dialogo(tabela, dono);
        dialogo.exec();
        // Whatever the outcome the table window is built again.
        return dialogo.enviado();
    }
};

}  // namespace

void InstalarConstrutores() {
    static bool instalado = false;
    if (instalado) return;
    instalado = true;
    // Static storage keeps the object alive after this function returns.
    static ConstrutoresDaJanela construtores;
    Servico<ServicoConstrutores>::instalar(construtores);
}

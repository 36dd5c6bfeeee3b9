#include "catalogue/Catalogo.h"

#include "catalogue/ArvoreObjetos.h"
#include "catalogue/ComandosObjetos.h"
#include "catalogue/VProcedure.h"
#include "catalogue/VTabela.h"
#include "catalogue/VView.h"
#include "platform/Aplicacao.h"
#include "workspace/Principal.h"

void InstalarCatalogo() {
    static bool instalado = false;
    if (instalado) return;
    instalado = true;
    GanchosPrincipal& g = TFPrincipal::ganchos();
    // Connecting and the execution engine both load the tree through here. A
    // load that fails (a lost connection) keeps what it built and says why in
    // the general error box; whoever asked for it goes on.
    g.montarObjetos = [] {
        try {
            MontarObjetos();
        } catch (...) {
            platform::mostrarExcecao(std::current_exception());
        }
    };
    g.aoCriarJanela.push_back([](TFPrincipal& janela) {
        LigarArvore(janela);
        LigarComandos(janela);
    });
    // The object windows hold queries on the main connection: they go before it.
    g.aoDestruirJanela.push_back([](TFPrincipal& janela) {
        qDeleteAll(janela.findChildren<TFVTabela*>(Qt::FindDirectChildrenOnly));
        qDeleteAll(janela.findChildren<TFVView*>(Qt::FindDirectChildrenOnly));
        qDeleteAll(janela.findChildren<TFVProcedure*>(Qt::FindDirectChildrenOnly));
    });
}

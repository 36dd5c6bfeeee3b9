// The entry point: the subsystems install themselves into the main window's
// hooks, then the main window, then the windows that are made hidden at
// start-up and reused, then the event loop.
#include "builders/AlteraCampo.h"
#include "catalogue/Catalogo.h"
#include "editor/Cores.h"
#include "editor/Editor.h"
#include "execution/Execucao.h"
#include "info/Inf.h"
#include "platform/Aplicacao.h"
#include "workspace/Principal.h"
#include "workspace/Traducoes.h"

int main(int argc, char** argv) {
    platform::Aplicacao app(argc, argv);
    CarregarTraducoes();
    InstalarExecucao();
    InstalarEditor();
    InstalarCatalogo();
    TFPrincipal principal;
    TFCores cores(&principal);
    TFInf inf(&principal);
    TFAlteraCampo alteraCampo(&principal);
    principal.show();
    return app.exec();
}

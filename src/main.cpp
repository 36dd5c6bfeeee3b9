// The entry point: the main window first, then the windows that are made
// hidden at start-up and reused, then the event loop.
#include "builders/AlteraCampo.h"
#include "editor/Cores.h"
#include "info/Inf.h"
#include "platform/Aplicacao.h"
#include "workspace/Principal.h"
#include "workspace/Traducoes.h"

int main(int argc, char** argv) {
    platform::Aplicacao app(argc, argv);
    CarregarTraducoes();
    TFPrincipal principal;
    TFCores cores(&principal);
    TFInf inf(&principal);
    TFAlteraCampo alteraCampo(&principal);
    principal.show();
    return app.exec();
}

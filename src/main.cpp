// The entry point: the subsystems install their services and their part of
// the main window, then the main window, then the windows that are made hidden at
// start-up and reused, then the event loop.
#include "builders/AlteraCampo.h"
#include "editor/Cores.h"
#include "info/Inf.h"
#include "platform/Aplicacao.h"
#include "programa/Subsistemas.h"
#include "workspace/Principal.h"
#include "workspace/Traducoes.h"

int main(int argc, char** argv) {
    platform::Aplicacao app(argc, argv);
    CarregarTraducoes();
    InstalarSubsistemas();
    TFPrincipal principal;
    TFCores cores(&principal);
    TFInf inf(&principal);
    TFAlteraCampo alteraCampo(&principal);
    principal.show();
    return app.exec();
}

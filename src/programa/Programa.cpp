/*
 * Runs the program from start-up to exit. Locals are destroyed in reverse order, so app outlives
 * the windows, and principal outlives those given its address.
 */
#include "programa/Programa.h"

#include "builders/AlteraCampo.h"
#include "editor/Cores.h"
#include "info/Inf.h"
#include "platform/Aplicacao.h"
#include "programa/Subsistemas.h"
#include "workspace/Principal.h"
#include "workspace/Traducoes.h"

int ExecutarPrograma(int argc, char** argv) {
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

/*
 * Runs the subsystems' installers one after another in a fixed order; nothing here stops a second
 * call from running them all again.
 */
#include "programa/Subsistemas.h"

#include "admin/Administracao.h"
#include "builders/Construtores.h"
#include "catalogue/Catalogo.h"
#include "diagram/Diagrama.h"
#include "editor/Editor.h"
#include "execution/Execucao.h"
#include "execution/Exportacao.h"
#include "info/Versao.h"

void InstalarSubsistemas() {
    InstalarExecucao();
    InstalarExportacao();
    InstalarEditor();
    InstalarCatalogo();
    InstalarAdministracao();
    InstalarDiagrama();
    InstalarVersao();
    InstalarConstrutores();
}

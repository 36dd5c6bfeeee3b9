#include "programa/Subsistemas.h"

#include "admin/Administracao.h"
#include "catalogue/Catalogo.h"
#include "editor/Editor.h"
#include "execution/Execucao.h"

void InstalarSubsistemas() {
    InstalarExecucao();
    InstalarEditor();
    InstalarCatalogo();
    InstalarAdministracao();
}

#include "programa/Subsistemas.h"

#include "catalogue/Catalogo.h"
#include "diagram/Diagrama.h"
#include "editor/Editor.h"
#include "execution/Execucao.h"
#include "info/Versao.h"

void InstalarSubsistemas() {
    InstalarExecucao();
    InstalarEditor();
    InstalarCatalogo();
    InstalarDiagrama();
    InstalarVersao();
}

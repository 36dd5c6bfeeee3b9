#include "programa/Subsistemas.h"

#include "builders/Construtores.h"
#include "catalogue/Catalogo.h"
#include "editor/Editor.h"
#include "execution/Execucao.h"

void InstalarSubsistemas() {
    InstalarExecucao();
    InstalarEditor();
    InstalarCatalogo();
    InstalarConstrutores();
}

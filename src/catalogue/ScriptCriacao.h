#pragma once
// Installs the catalogue's ServicoScriptTabela (workspace/ServicoScriptTabela.h).
void InstalarScriptCriacao();

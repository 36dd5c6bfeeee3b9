#pragma once
// The object builders' service (workspace/ServicoConstrutores.h).

// Installs the builders; a second call does nothing.
void InstalarConstrutores();

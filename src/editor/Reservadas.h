#pragma once
// The built-in reserved words that the colouring and the command list know.

// Empties ListaReservadas() and fills it anew with the built-in words, in their
// order, duplicates included.
void MontarReservadas();
